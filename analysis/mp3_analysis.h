// The analysis of an MP3 file: a walk over its MPEG audio frames with statistics and problem
// lines, the tags around and among the frames, the Xing/Info and LAME headers of its first
// frame, and the report of all of it as UTF-16 text.
//
// The file is untrusted input: every read is bounds-checked against the file's bytes and every
// step of the walk moves forward, so no content can make the scan fail or run forever.
#pragma once

#include <cstdint>

#include "analysis/mpeg_frame_header.h"
#include "analysis/tag_records.h"
#include "core/string.h"
#include "core/vector.h"
#include "files/memory_stream.h"

class OutputStream;

class Mp3Analysis {
 public:
  // Flags of analyzeFile.
  static constexpr uint32_t kNoFileLine = 1;

  Mp3Analysis() = default;
  virtual ~Mp3Analysis() = default;
  Mp3Analysis(const Mp3Analysis&) = delete;
  Mp3Analysis& operator=(const Mp3Analysis&) = delete;

  // Sets every result back to its initial value.
  void reset();
  // The whole scan of the file at path. False when the file cannot be read or a per-frame
  // operation asked to stop; true otherwise, also when no frame was found.
  bool scanFile(const String& path);
  // The scan of a file's size bytes at data.
  bool scanBytes(const char* data, int32_t size);

  // Adds one valid audio frame to the statistics; false: the scan goes on.
  virtual bool accumulateFrame(const MpegFrameHeader& header);
  // Called after accumulateFrame for the same frame; true ends the scan with failure.
  virtual bool examineFrame(const MpegFrameHeader& header);

  // Appends the File line (unless flags has kNoFileLine), the Size line and the report of the
  // file at path to sink. False only when the scan failed (the report then stops after the
  // Size line); a missing file gives its error line and true.
  bool analyzeFile(const String& path, OutputStream& sink, uint32_t flags);
  // The same for a file's size bytes at data, shown under path.
  bool analyzeBytes(const String& path, const char* data, int32_t size, OutputStream& sink,
                    uint32_t flags);
  // Appends the report on the results of the last scan.
  void writeReport(OutputStream& sink) const;

  // ---- Frame statistics ----
  int32_t frameCount = 0;  // valid frames counted plus missing-frame events
  int32_t badFrameCount = 0;
  int32_t minBitRate = 2147483647;
  int32_t maxBitRate = 0;
  int64_t bitRateTotal = 0;
  int32_t copyrightFrames = 0;
  int32_t originalFrames = 0;
  int32_t crcFrames = 0;
  int32_t minSampleRate = 2147483647;
  int32_t maxSampleRate = 0;
  int64_t sampleRateTotal = 0;
  int64_t sampleTotal = 0;  // 64 bits: 32 would overflow after about 13.5 hours at 44.1 kHz
  int32_t durationSeconds = 0;
  int32_t versionFrames[4] = {};
  int32_t layerFrames[4] = {};
  int32_t emphasisFrames[4] = {};
  int32_t channelModeFrames[4] = {};
  MemoryStream problems;  // UTF-16 lines, each ending in "\r\n"

  // ---- Tags and headers ----
  Vector<MpegTagID3v1> id3v1Tags;
  Vector<MpegTagID3v2> id3v2Tags;
  Vector<MpegTagMusicMatch> musicMatchTags;
  int32_t xingOffset = 0;
  uint8_t xingHeader[120] = {};
  int32_t lameOffset = 0;
  uint8_t lameTag[36] = {};
  int32_t apeOffset = 0;
  ApeTagHeader apeFooter;
  String lyrics3v1Text;
  String lyrics3v2Text;
  int32_t firstBadFrameOffset = -1;
  int32_t lastFrameTruncation = 0;
  int32_t lyrics3v1Offset = -1;
  int32_t lyrics3v2Offset = -1;
  MpegFrameHeader firstFrame;
  bool hasFirstFrame = false;
  bool hasApeTag = false;
  bool hasXingHeader = false;
  bool hasLameTag = false;
  bool lyrics3v1Corrupt = false;
  bool lyrics3v2Corrupt = false;
  uint32_t firstBadFrameSignature = 0;
  // How the last analyzeFile or scanFile read the file: a FileError code (kNotFound when it
  // does not exist).
  int32_t readResult = 0;

 private:
  // Peels the trailing tags off the end of the file; returns where the audio ends.
  int32_t findTrailingTags(MemoryView& file);
  bool findId3v1(MemoryView& file, int32_t& audioEnd);
  bool findMusicMatch(MemoryView& file, int32_t& audioEnd);
  bool findLyrics3v2(MemoryView& file, int32_t& audioEnd);
  bool findLyrics3v1(MemoryView& file, int32_t& audioEnd);
  // The frame walk from offset 0 to audioEnd; false when a per-frame operation asked to stop.
  bool walkFrames(MemoryView& file, int32_t audioEnd);
  // The inline tests at a position without a frame; each returns whether it stepped over its
  // block. A RIFF header is stepped over to the next 0xFF byte (false: there is none).
  bool skipRiffHeader(MemoryView& file, int32_t at);
  bool skipApeTag(MemoryView& file, int32_t at);
  bool skipId3v2Tag(MemoryView& file, int32_t at);
  // A missing-frame event at offset at, whose first four bytes are head.
  void noteMissingFrame(int32_t at, const uint8_t (&head)[4], int32_t previousOffset,
                        int32_t previousLength);
  // Keeps the first valid frame, or reports how frame differs from it.
  void noteChanges(const MpegFrameHeader& frame);
  // Looks for a Xing/Info header and a LAME tag in the first valid frame.
  bool findXingHeader(MemoryView& file, const MpegFrameHeader& frame);

  void writeFrameStatistics(OutputStream& sink) const;
  void writeTagSections(OutputStream& sink) const;
  void writeXingSections(OutputStream& sink) const;
  void writeLameSection(OutputStream& sink) const;
};
