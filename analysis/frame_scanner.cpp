// The frame walk with its resynchronisation, and the frame statistics.
#include <cstring>

#include "analysis/byte_fields.h"
#include "analysis/file_window.h"
#include "analysis/mp3_analysis.h"

namespace {

// The four bytes at offset, zeros where the file ends.
void HeadAt(FileWindow& file, int64_t offset, uint8_t (&head)[4]) {
  std::memset(head, 0, sizeof head);
  const int64_t available = file.size() - offset;
  if (available <= 0) return;
  const int32_t n = available < 4 ? static_cast<int32_t>(available) : 4;
  file.readAt(head, n, offset);
}

// Looks for the next valid header from offset from on: each 0xFF byte is tried as the start of
// one. False at the end of the file.
bool Resynchronise(FileWindow& file, int64_t from, MpegFrameHeader& frame) {
  for (;;) {
    const int64_t sync = file.find(0xFF, from);
    if (sync < 0) return false;
    if (frame.readHeaderAt(file, sync)) return true;
    from = sync + 1;
  }
}

}  // namespace

bool Mp3Analysis::walkFrames(FileWindow& file, int64_t audioEnd) {
  int64_t previousOffset = -1;
  int32_t previousLength = -1;
  bool handledFrame = false;
  for (int64_t at = 0;;) {
    lastFrameTruncation = at - audioEnd;
    if (lastFrameTruncation >= 0) return true;
    MpegFrameHeader frame;
    if (!frame.readHeaderAt(file, at)) {
      uint8_t head[4];
      HeadAt(file, at, head);
      int64_t next = at;
      if (std::memcmp(head, "RIFF", 4) == 0) {
        if (!skipRiffHeader(file, at, next)) return true;
        at = next;
        continue;
      }
      if (std::memcmp(head, "APET", 4) == 0 && skipApeTag(file, at, next)) {
        at = next;
        continue;
      }
      if (std::memcmp(head, "ID3", 3) == 0 && skipId3v2Tag(file, at, next)) {
        at = next;
        continue;
      }
      noteMissingFrame(at, head, previousOffset, previousLength);
      // Fewer than four bytes left: the resynchronisation starts at the end of the file.
      if (file.size() - at < 4) next = file.size();
      if (!Resynchronise(file, next, frame)) return true;
    }
    // A Xing/Info frame at the start describes the stream and carries no audio: not counted.
    if (handledFrame || !findXingHeader(file, frame)) {
      const bool stop = accumulateFrame(frame);
      if (examineFrame(frame) || stop) return false;
    }
    noteChanges(frame);
    previousOffset = frame.offset;
    previousLength = frame.frameLength();
    at = previousOffset + previousLength;
    lastFrameEnd = at;
    if (at > file.size()) return true;  // the last frame is cut off by the end of the file
    handledFrame = true;
  }
}

bool Mp3Analysis::skipRiffHeader(FileWindow& file, int64_t at, int64_t& next) {
  next = file.find(0xFF, at);
  return next >= 0;
}

void Mp3Analysis::noteMissingFrame(int64_t at, const uint8_t (&head)[4], int64_t previousOffset,
                                   int32_t previousLength) {
  ++frameCount;
  ++badFrameCount;
  if (previousOffset >= 0) {
    noteProblem(ProblemKind::kMissingFrame, at,
                u"Missing frame at %lld. Previous frame at %lld was supposed to be %d bytes.\r\n",
                at, previousOffset, previousLength);
  } else {
    noteProblem(ProblemKind::kMissingFrame, at, u"Missing frame at %lld.\r\n", at);
  }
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
    noteProblem(ProblemKind::kSampleRateChange, frame.offset,
                u"The frame at %lld changes the sample rate from %d to %d.\r\n", frame.offset,
                firstFrame.sampleRate(), frame.sampleRate());
  }
  if (frame.version() != firstFrame.version()) {
    noteProblem(ProblemKind::kVersionChange, frame.offset,
                u"The frame at %lld changes the MPEG version from %s to %s.\r\n", frame.offset,
                VersionNameW(firstFrame.version()), VersionNameW(frame.version()));
  }
  if (frame.layer() != firstFrame.layer()) {
    noteProblem(ProblemKind::kLayerChange, frame.offset,
                u"The frame at %lld changes the MPEG layer from %s to %s.\r\n", frame.offset,
                LayerNameW(firstFrame.layer()), LayerNameW(frame.layer()));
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
