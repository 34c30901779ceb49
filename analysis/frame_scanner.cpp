// The scan of an MP3 file: trailing tags first, then the frame walk with its resynchronisation,
// and the frame statistics.
#include <cstring>

#include "analysis/byte_fields.h"
#include "analysis/mp3_analysis.h"
#include "analysis/write_format.h"
#include "files/file_error.h"
#include "files/file_view.h"

namespace {

// The four bytes at offset, zeros where the file ends.
void HeadAt(const MemoryView& file, int32_t offset, uint8_t (&head)[4]) {
  std::memset(head, 0, sizeof head);
  const int32_t available = file.size() - offset;
  if (available > 0) std::memcpy(head, file.data() + offset, available < 4 ? available : 4);
}

// Looks for the next valid header from the stream position on: each 0xFF byte is tried as the
// start of one. False at the end of the file.
bool Resynchronise(MemoryView& file, MpegFrameHeader& frame) {
  const char* data = file.data();
  const int32_t size = file.size();
  for (int32_t at = file.tell(); at < size; ++at) {
    const void* sync = std::memchr(data + at, 0xFF, static_cast<size_t>(size - at));
    if (sync == nullptr) break;
    at = static_cast<int32_t>(static_cast<const char*>(sync) - data);
    file.seek(at);
    if (frame.readHeader(file)) return true;
  }
  return false;
}

// Valid frames × samples ÷ sum of rates: the playing time in seconds.
int32_t DurationSeconds(int64_t validFrames, int64_t samples, int64_t rateTotal) {
  if (rateTotal == 0) return 0;
  int64_t product;
  if (!__builtin_mul_overflow(validFrames, samples, &product)) {
    return ClampToInt32(product / rateTotal);
  }
  const long double seconds = static_cast<long double>(validFrames) * samples / rateTotal;
  return ClampToInt32(static_cast<int64_t>(seconds));
}

}  // namespace

void Mp3Analysis::reset() {
  frameCount = badFrameCount = 0;
  minBitRate = minSampleRate = 2147483647;
  maxBitRate = maxSampleRate = 0;
  bitRateTotal = sampleRateTotal = sampleTotal = 0;
  copyrightFrames = originalFrames = crcFrames = 0;
  durationSeconds = 0;
  for (int32_t i = 0; i < 4; ++i) {
    versionFrames[i] = layerFrames[i] = emphasisFrames[i] = channelModeFrames[i] = 0;
  }
  problems.buffer().Clear();
  problems.seek(0);
  id3v1Tags.Clear();
  id3v2Tags.Clear();
  musicMatchTags.Clear();
  xingOffset = lameOffset = apeOffset = 0;
  std::memset(xingHeader, 0, sizeof xingHeader);
  std::memset(lameTag, 0, sizeof lameTag);
  apeFooter = ApeTagHeader();
  lyrics3v1Text.Clear();
  lyrics3v2Text.Clear();
  firstBadFrameOffset = -1;
  lastFrameTruncation = 0;
  lyrics3v1Offset = lyrics3v2Offset = -1;
  firstFrame = MpegFrameHeader();
  hasFirstFrame = hasApeTag = hasXingHeader = hasLameTag = false;
  lyrics3v1Corrupt = lyrics3v2Corrupt = false;
  firstBadFrameSignature = 0;
  readResult = FileError::kSuccess;
}

bool Mp3Analysis::scanFile(const String& path) {
  reset();
  FileView view;
  readResult = view.open(path);
  if (readResult != FileError::kSuccess) return false;
  return scanBytes(view.data(), view.size());
}

bool Mp3Analysis::scanBytes(const char* data, int32_t size) {
  reset();
  MemoryView file(data, size);
  const int32_t audioEnd = findTrailingTags(file);
  if (!walkFrames(file, audioEnd)) return false;
  durationSeconds = DurationSeconds(frameCount - badFrameCount, sampleTotal, sampleRateTotal);
  return true;
}

bool Mp3Analysis::walkFrames(MemoryView& file, int32_t audioEnd) {
  int32_t previousOffset = -1, previousLength = -1;
  bool handledFrame = false;
  for (;;) {
    const int32_t at = file.tell();
    lastFrameTruncation = ClampToInt32(static_cast<int64_t>(at) - audioEnd);
    if (lastFrameTruncation >= 0) return true;
    MpegFrameHeader frame;
    if (!frame.readHeader(file)) {
      uint8_t head[4];
      HeadAt(file, at, head);
      if (std::memcmp(head, "RIFF", 4) == 0) {
        if (!skipRiffHeader(file, at)) return true;
        continue;
      }
      if (std::memcmp(head, "APET", 4) == 0 && skipApeTag(file, at)) continue;
      if (std::memcmp(head, "ID3", 3) == 0 && skipId3v2Tag(file, at)) continue;
      noteMissingFrame(at, head, previousOffset, previousLength);
      if (!Resynchronise(file, frame)) return true;
    }
    // A Xing/Info frame at the start describes the stream and carries no audio: not counted.
    if (handledFrame || !findXingHeader(file, frame)) {
      const bool stop = accumulateFrame(frame);
      if (examineFrame(frame) || stop) return false;
    }
    noteChanges(frame);
    previousOffset = frame.offset;
    previousLength = frame.frameLength();
    const int64_t next = static_cast<int64_t>(previousOffset) + previousLength;
    if (next > file.size()) return true;  // the last frame is cut off by the end of the file
    file.seek(static_cast<int32_t>(next));
    handledFrame = true;
  }
}

bool Mp3Analysis::skipRiffHeader(MemoryView& file, int32_t at) {
  const char* data = file.data();
  const void* sync = std::memchr(data + at, 0xFF, static_cast<size_t>(file.size() - at));
  if (sync == nullptr) return false;
  file.seek(static_cast<int32_t>(static_cast<const char*>(sync) - data));
  return true;
}

void Mp3Analysis::noteMissingFrame(int32_t at, const uint8_t (&head)[4], int32_t previousOffset,
                                   int32_t previousLength) {
  ++frameCount;
  ++badFrameCount;
  WriteFormatW(problems, u"Missing frame at %d.", at);
  if (previousOffset >= 0) {
    WriteFormatW(problems, u" Previous frame at %d was supposed to be %d bytes.", previousOffset,
                 previousLength);
  }
  WriteTextW(problems, u"\r\n");
  if (firstBadFrameOffset < 0) {
    firstBadFrameOffset = at;
    firstBadFrameSignature = LittleEndian32(head);
  }
}

void Mp3Analysis::noteChanges(const MpegFrameHeader& frame) {
  if (!hasFirstFrame) {
    firstFrame = frame;
    hasFirstFrame = true;
    return;
  }
  // Every frame is compared with the first one, so each frame after a change is reported.
  if (frame.sampleRate() != firstFrame.sampleRate()) {
    WriteFormatW(problems, u"The frame at %d changes the sample rate from %d to %d.\r\n",
                 frame.offset, firstFrame.sampleRate(), frame.sampleRate());
  }
  if (frame.version() != firstFrame.version()) {
    WriteFormatW(problems, u"The frame at %d changes the MPEG version from %s to %s.\r\n",
                 frame.offset, VersionNameW(firstFrame.version()), VersionNameW(frame.version()));
  }
  if (frame.layer() != firstFrame.layer()) {
    WriteFormatW(problems, u"The frame at %d changes the MPEG layer from %s to %s.\r\n",
                 frame.offset, LayerNameW(firstFrame.layer()), LayerNameW(frame.layer()));
  }
}

bool Mp3Analysis::accumulateFrame(const MpegFrameHeader& frame) {
  ++frameCount;
  const int32_t bits = frame.bitRate();
  bitRateTotal += bits;
  if (bits < minBitRate) minBitRate = bits;
  if (bits > maxBitRate) maxBitRate = bits;
  if (frame.copyright()) ++copyrightFrames;
  if (frame.original()) ++originalFrames;
  if (frame.hasCrc()) ++crcFrames;
  const int32_t rate = frame.sampleRate();
  sampleRateTotal += rate;
  if (rate < minSampleRate) minSampleRate = rate;
  if (rate > maxSampleRate) maxSampleRate = rate;
  sampleTotal += frame.samplesPerFrame();
  ++versionFrames[frame.version()];
  ++layerFrames[frame.layer()];
  ++emphasisFrames[frame.emphasis()];
  ++channelModeFrames[frame.channelMode()];
  return false;
}

bool Mp3Analysis::examineFrame(const MpegFrameHeader&) {
  return false;
}
