/*
 * Walks the chunks of a WAVE form through riff_ and turns its format chunk into an 18-byte record,
 * a stored sample code and a channel mask. A file from Open or a caller's stream comes first, then
 * SeekData, which sets position_ and dataSize_ and raises inData_; reads deliver nothing before
 * that. ReadFormat rewinds and drops inData_, so SeekData must succeed again before more data can
 * be read.
 */
#include "encoder/wave_source.h"

#include <cstring>

#include "core/byte_order.h"
#include "encoder/sample_convert.h"
#include "platform/file.h"

namespace {

constexpr uint32_t kWave = FourCC("WAVE");
constexpr uint32_t kFmt = FourCC("fmt ");
constexpr uint32_t kData = FourCC("data");
constexpr int32_t kRecordBytes = sizeof(WaveFormat);
constexpr int32_t kMaxExtraBytes = 255;

// An extensible record: 18 bytes, then valid bits (2), channel mask (4) and the subformat GUID,
// whose first two bytes are the format code and whose other 14 are fixed.
constexpr int32_t kSubFormatOffset = kRecordBytes + 6;
constexpr uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

void CopyRecord(const String& buffer, WaveFormat& format) {
  // SeekData comes here even when no format chunk was found and buffer is still empty; clearing
  // first gives fields that receive no bytes a defined value.
  memset(&format, 0, sizeof(format));
  buffer.CopyTo(&format, kRecordBytes);
  format.extraSize = 0;
}

uint16_t StoredFormatTag(const String& buffer) {
  WaveFormat format;
  CopyRecord(buffer, format);
  if (format.formatTag != kWaveFormatExtensible) return format.formatTag;
  // The whole GUID must be present: 22 extra bytes give a length of 40, with the code at bytes 24
  // and 25 and the fixed tail from 26 to 39.
  if (buffer.length < kSubFormatOffset + 16) return 0;
  const uint8_t* guid = reinterpret_cast<const uint8_t*>(buffer.data) + kSubFormatOffset;
  if (memcmp(guid + 2, kSubFormatTail, sizeof(kSubFormatTail)) != 0) return 0;
  return LittleEndian16(guid);
}

// The channel mask of an extensible record (after the 18 bytes and the valid bits); 0 for any
// other.
uint32_t ChannelMaskOf(const String& buffer) {
  WaveFormat format;
  CopyRecord(buffer, format);
  if (format.formatTag != kWaveFormatExtensible || buffer.length < kRecordBytes + 6) return 0;
  return LittleEndian32(reinterpret_cast<const uint8_t*>(buffer.data) + kRecordBytes + 2);
}

}  // namespace

int32_t WaveSource::Open(const char16_t* path) {
  Close();
  if (!path || external_) return 1;
  if (file_.openW(path, DiskFile::OpenExisting | DiskFile::NoWrite | DiskFile::ShareRead) != 0)
    return 1;
  // A device or a pipe has no end to read to (/dev/zero gives zeros without end).
  if (!platform::IsRegularFile(file_.handle()) || riff_.rewind() != 0) {
    Close();
    return 1;
  }
  return 0;
}

int32_t WaveSource::Close() {
  inData_ = false;
  if (!file_.isOpen()) return 1;
  file_.close();
  return 0;
}

bool WaveSource::ReadFormatChunk(String& buffer) {
  RiffChunk chunk;
  if (riff_.descend(kFmt, nullptr, chunk) != 0) return false;
  bool complete = riff_.read(buffer.SetLength(kRecordBytes), kRecordBytes) == kRecordBytes;
  if (complete) {
    // With a data chunk right behind a 16-byte record, these two bytes are "da", 0x6164 or 24932,
    // far above the limit.
    int32_t extra = LittleEndian16(reinterpret_cast<const uint8_t*>(buffer.data) + 16);
    // A plain 16-byte chunk puts the next chunk's header here; only 1 to 255 counts as extra.
    if (extra >= 1 && extra <= kMaxExtraBytes) {
      char* tail = buffer.SetLength(kRecordBytes + extra) + kRecordBytes;
      complete = riff_.read(tail, extra) == extra;
    }
  }
  riff_.ascend(chunk);
  return complete;
}

int32_t WaveSource::SeekData(WaveFormat* format) {
  if (!IsOpen()) return kRiffCannotRead;
  if (inData_) {
    // The inner chunk is left before the outer one. inData_ falls before the new search, so if
    // that fails, reads give nothing.
    riff_.ascend(dataChunk_);
    riff_.ascend(riffChunk_);
    inData_ = false;
  }
  if (int32_t error = riff_.descendRiff(kWave, riffChunk_)) return error;
  if (format) {
    String buffer;
    // A missing or short format chunk does not end the call; the search for data still follows.
    ReadFormatChunk(buffer);
    CopyRecord(buffer, *format);
    sampleFormatTag_ = StoredFormatTag(buffer);
    channelMask_ = ChannelMaskOf(buffer);
  }
  if (int32_t error = riff_.descend(kData, &riffChunk_, dataChunk_)) return error;
  position_ = 0;
  dataSize_ = dataChunk_.size;
  inData_ = true;
  return 0;
}

int32_t WaveSource::readSome(void* buffer, int32_t n) {
  if (!inData_ || n <= 0 || !buffer) return 0;
  uint32_t left = dataSize_ - position_;
  // Compared unsigned because left may exceed an int32_t: with 3000000000 left, n of 4096 stays
  // 4096; with 100 left it becomes 100, and that cast always fits.
  int32_t wanted = static_cast<uint32_t>(n) < left ? n : static_cast<int32_t>(left);
  int32_t got = riff_.read(buffer, wanted);
  position_ += got;
  return got;
}

bool WaveSource::read(void* buffer, int32_t n) {
  if (n == 0) return true;
  // A short delivery fails, yet its bytes still count in position_.
  return inData_ && readSome(buffer, n) == n;
}

bool WaveSource::ReadFormat(WaveFormat& format) {
  if (!IsOpen() || riff_.rewind() != 0) return false;
  inData_ = false;
  RiffChunk riff;
  if (riff_.descendRiff(kWave, riff) != 0) return false;
  String buffer;
  if (!ReadFormatChunk(buffer)) return false;
  riff_.ascend(riff);
  CopyRecord(buffer, format);
  sampleFormatTag_ = StoredFormatTag(buffer);
  channelMask_ = ChannelMaskOf(buffer);
  return true;
}

bool QueryFormat(const char16_t* path, WaveFormat& format) {
  WaveSource source;
  // format stays untouched on failure; the destructor of source closes the file.
  return source.Open(path) == 0 && source.ReadFormat(format);
}
