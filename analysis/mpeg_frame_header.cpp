/*
 * Decodes the four-byte header of an MPEG audio frame into rates, length and sample count. The raw
 * bit fields index the tables directly, and -1 marks codes without a usable rate. Frame lengths
 * come from a table built from the rate tables, to which only the padding is added. Both readers
 * store the bytes before checking them, so the fields hold a usable header only after a reader
 * returned true.
 */
#include "analysis/mpeg_frame_header.h"

#include <cstring>

#include "analysis/file_window.h"
#include "files/streams.h"

namespace {

// Bit rates in kbps by bit-rate index (ISO/IEC 11172-3 and 13818-3); 0 is free format and 15
// invalid, both -1 here.
constexpr int16_t kMpeg1Rates[3][16] = {
    {-1, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, -1},  // Layer 1
    {-1, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, -1},     // Layer 2
    {-1, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, -1},      // Layer 3
};
// MPEG 2 and 2.5.
constexpr int16_t kMpeg2Rates[2][16] = {
    {-1, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, -1},  // Layer 1
    {-1, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, -1},       // Layers 2, 3
};

// Sample rates by version code and sample-rate index.
constexpr int32_t kSampleRates[4][4] = {
    {11025, 12000, 8000, -1},   // MPEG 2.5
    {-1, -1, -1, -1},           // reserved
    {22050, 24000, 16000, -1},  // MPEG 2
    {44100, 48000, 32000, -1},  // MPEG 1
};

}  // namespace

const char16_t* VersionNameW(int32_t version) {
  static const char16_t* const kNames[4] = {u"MPEG 2.5", u"", u"MPEG 2", u"MPEG 1"};
  return kNames[version & 3];
}

const char16_t* LayerNameW(int32_t layer) {
  static const char16_t* const kNames[4] = {u"", u"Layer 3", u"Layer 2", u"Layer 1"};
  return kNames[layer & 3];
}

int32_t MpegFrameHeader::bitRate() const {
  const int32_t v = version(), l = layer();
  if (v == kMpegReservedVersion || l == kLayerReserved) return -1;
  // Layer codes run backwards (Layer 1 is 3, Layer 3 is 1), so the subtraction gives rows 0 to 2.
  if (v == kMpeg1) return kMpeg1Rates[kLayer1 - l][bitRateIndex()];
  return kMpeg2Rates[l == kLayer1 ? 0 : 1][bitRateIndex()];
}

int32_t MpegFrameHeader::sampleRate() const {
  return kSampleRates[version()][sampleRateIndex()];
}

namespace {

// Kept apart from -1 and its like because an invalid bit rate already gives small negative
// lengths, such as 144000 * -1 / 44100 = -3.
constexpr int16_t kNoSampleRate = INT16_MIN;

// Frame lengths without padding by header bits 19-10 (version, layer, bit-rate index,
// sample-rate index), worked out once: the audit's walk asks for one per frame, and the
// divisions cost more than the walk itself.
struct FrameLengths {
  int16_t values[1024];
  constexpr FrameLengths() : values() {
    for (int32_t key = 0; key < 1024; ++key) {
      const int32_t version = key >> 8, layer = (key >> 6) & 3, rateIndex = (key >> 2) & 15;
      const int32_t rate = kSampleRates[version][key & 3];
      int32_t bits = -1;
      if (version != kMpegReservedVersion && layer != kLayerReserved) {
        bits = version == kMpeg1 ? kMpeg1Rates[kLayer1 - layer][rateIndex]
                                 : kMpeg2Rates[layer == kLayer1 ? 0 : 1][rateIndex];
      }
      int32_t length = kNoSampleRate;
      if (rate > 0 && layer == kLayer1) {
        // Layer 1 counts in slots of 4 bytes, so the division must round down before the
        // multiplication: 384 kbps at 44100 Hz gives 104 slots, 416 bytes, not 417.
        length = 4 * (12000 * bits / rate);
      } else if (rate > 0 && layer == kLayer3 && version != kMpeg1) {
        // These frames hold 576 samples instead of 1152, hence half the factor: 64 kbps at 22050
        // Hz gives 208 bytes.
        length = 72000 * bits / rate;
      } else if (rate > 0) {
        length = 144000 * bits / rate;
      }
      // The longest entry is 2880 bytes (160 kbps at 8000 Hz, Layer 2), so 16 bits are enough.
      values[key] = static_cast<int16_t>(length);
    }
  }
};
constexpr FrameLengths kFrameLengths;

}  // namespace

int32_t MpegFrameHeader::frameLength() const {
  // Bytes FF FB 90 give 13 << 6 | 36 = 868: MPEG 1, Layer 3, 128 kbps, 44100 Hz, 417 bytes before
  // padding.
  const int32_t key = ((bytes[1] >> 1) & 0x0F) << 6 | bytes[2] >> 2;
  const int32_t length = kFrameLengths.values[key];
  if (length == kNoSampleRate) return 0;
  return length + (layer() == kLayer1 ? 4 * padding() : padding());
}

int32_t MpegFrameHeader::samplesPerFrame() const {
  switch (layer()) {
    case kLayer1:
      return 384;
    case kLayer2:
      return 1152;
    case kLayer3:
      return version() == kMpeg1 ? 1152 : 576;
    default:
      return 0;
  }
}

bool MpegFrameHeader::readHeader(InputStream& stream) {
  offset = stream.tell();
  if (!stream.read(bytes, 4)) return false;  // short: the stream stays at its end
  if (isValid() && (!hasCrc() || stream.read(crc, 2))) return true;
  // After a bad header or a short CRC the stream goes back to where it started, so the caller can
  // search on from there.
  stream.seek(static_cast<int32_t>(offset));
  return false;
}

bool MpegFrameHeader::readHeaderAt(FileWindow& file, int64_t at) {
  offset = at;
  const uint8_t* stored = file.bytesAt(at, 4);
  if (stored == nullptr) return false;
  std::memcpy(bytes, stored, 4);
  if (!isValid()) return false;
  // The CRC, when present, is the two bytes right after the header.
  return !hasCrc() || file.readAt(crc, 2, at + 4);
}

bool MpegFrameHeader::isValid() const {
  // The bit rate needs its own test: Layer 1 at 44100 Hz with an invalid rate and padding set
  // still has a length of 0 + 4.
  return bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0 && version() != kMpegReservedVersion &&
         layer() != kLayerReserved && emphasis() != 2 && bitRate() > 0 && frameLength() > 0;
}
