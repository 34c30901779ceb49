// The analysis of an MP3 file: a walk over its MPEG audio frames with statistics and problem
// lines, the tags around and among the frames, the Xing/Info and LAME headers of its first
// frame, and the report of all of it as UTF-16 text.
//
// The file is untrusted input: every read is bounds-checked against the file's bytes and every
// step of the walk moves forward, so no content can make the scan fail or run forever. The
// file is read through a bounded window (analysis/file_window.h), so its size does not matter.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/mpeg_frame_header.h"
#include "analysis/stream_headers.h"
#include "analysis/tag_records.h"
#include "core/string.h"
#include "core/vector.h"
#include "files/memory_stream.h"

class FileWindow;
class OutputStream;

// The counters of the frame walk, and where its first bad frame and last frame lie. A plain
// value: a new scan starts from FrameStatistics{}.
struct FrameStatistics {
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
  int64_t firstBadFrameOffset = -1;
  int64_t lastFrameTruncation = 0;
  uint32_t firstBadFrameSignature = 0;
  int64_t lastFrameEnd = -1;  // where the last valid frame ends (-1: none)

  // Valid audio frames: those counted, without the missing-frame events.
  int32_t validFrames() const { return frameCount - badFrameCount; }
};

// What a problem line is about.
enum class ProblemKind : int32_t {
  kMissingFrame,
  kSampleRateChange,
  kVersionChange,
  kLayerChange,
  kLyrics3v1Corrupt,
  kLyrics3v2Corrupt,
  kTagOutsideFile,  // a tag whose stated size or offsets do not fit inside the file
  kCount
};
// The kind's name in the JSON output ("missing_frame", ...).
const char* ProblemKindName(ProblemKind kind);
// What the --check line calls a count of the kind ("missing frames", ...).
const char* ProblemKindCountText(ProblemKind kind);

// One problem line: its kind, the file offset it is about, and where its text lies in
// Mp3Analysis::problems (UTF-16, in bytes).
struct ProblemRecord {
  ProblemKind kind = ProblemKind::kMissingFrame;
  int64_t offset = 0;
  int32_t textStart = 0;
  int32_t textBytes = 0;
};

class Mp3Analysis : public FrameStatistics {
 public:
  // Flags of analyzeFile.
  static constexpr uint32_t kNoFileLine = 1;
  // Problem lines kept in full; the rest are counted (unlistedProblems) and summed up in one
  // line, so a crafted file cannot make the report grow without bound.
  static constexpr int32_t kMaxListedProblems = 10000;

  Mp3Analysis() = default;
  virtual ~Mp3Analysis() = default;
  Mp3Analysis(const Mp3Analysis&) = delete;
  Mp3Analysis& operator=(const Mp3Analysis&) = delete;

  // Set before the scan to have this many threads map the pages of a large file ahead of
  // the walk; 0: the walk maps them as it reads.
  int32_t readAheadThreads = 0;

  // Sets every result back to its initial value.
  void reset();
  // The whole scan of the file at path. False when the file cannot be read (or changed while
  // it was read) or a per-frame operation asked to stop; true otherwise, also when no frame
  // was found. readResult tells why it failed.
  bool scanFile(const String& path);
  // The scan of a file's size bytes at data.
  bool scanBytes(const char* data, int64_t size);
  // The scan of the bytes an open window shows.
  bool scanWindow(FileWindow& file);

  // Adds one valid audio frame to the statistics; false: the scan goes on.
  virtual bool accumulateFrame(const MpegFrameHeader& header);
  // Called after accumulateFrame for the same frame; true ends the scan with failure.
  virtual bool examineFrame(const MpegFrameHeader& header);

  // Appends the File line (unless flags has kNoFileLine), the Size line and the report of the
  // file at path to sink. False only when the scan failed (the report then stops after the
  // Size line); a missing file gives its error line and true.
  bool analyzeFile(const String& path, OutputStream& sink, uint32_t flags);
  // The same for a file's size bytes at data, shown under path.
  bool analyzeBytes(const String& path, const char* data, int64_t size, OutputStream& sink,
                    uint32_t flags);
  // Appends the report on the results of the last scan.
  void writeReport(OutputStream& sink) const;

  // ---- Problems ----
  MemoryStream problems;  // UTF-16 lines, each ending in "\r\n"
  std::vector<ProblemRecord> problemRecords;  // one per line of problems
  int64_t unlistedProblems = 0;               // problems past kMaxListedProblems
  int64_t problemCounts[static_cast<int32_t>(ProblemKind::kCount)] = {};

  // ---- Tags and headers ----
  Vector<MpegTagID3v1> id3v1Tags;
  Vector<MpegTagID3v2> id3v2Tags;
  Vector<MpegTagMusicMatch> musicMatchTags;
  XingHeader xing;  // when hasXingHeader
  LameTag lame;     // decoded whatever its encoder string; hasLameTag: LAME wrote it
  int64_t apeOffset = 0;
  ApeTagHeader apeFooter;
  String lyrics3v1Text;
  String lyrics3v2Text;
  int64_t lyrics3v1Offset = -1;
  int64_t lyrics3v2Offset = -1;
  MpegFrameHeader firstFrame;
  bool hasFirstFrame = false;
  bool hasApeTag = false;
  bool hasXingHeader = false;
  bool hasLameTag = false;
  bool lyrics3v1Corrupt = false;
  bool lyrics3v2Corrupt = false;
  // How the last analyzeFile or scanFile read the file: a FileError code (kNotFound when it
  // does not exist), or one of FileWindow's (not a regular file, changed while read).
  int32_t readResult = 0;

  // The file's size as the scan saw it.
  int64_t fileSize = 0;

 private:
  // Appends a problem line (format and arguments as WriteFormatW) about offset.
  void noteProblem(ProblemKind kind, int64_t offset, const char16_t* format, ...);
  // Peels the trailing tags off the end of the file; returns where the audio ends.
  int64_t findTrailingTags(FileWindow& file);
  bool findId3v1(FileWindow& file, int64_t& audioEnd);
  bool findMusicMatch(FileWindow& file, int64_t& audioEnd);
  bool findLyrics3v2(FileWindow& file, int64_t& audioEnd);
  bool findLyrics3v1(FileWindow& file, int64_t& audioEnd);
  // The frame walk from offset 0 to audioEnd; false when a per-frame operation asked to stop.
  bool walkFrames(FileWindow& file, int64_t audioEnd);
  // The inline tests at offset at without a frame; each returns whether it stepped over its
  // block and sets next to where the walk goes on. A RIFF header is stepped over to the next
  // 0xFF byte (false: there is none).
  bool skipRiffHeader(FileWindow& file, int64_t at, int64_t& next);
  bool skipApeTag(FileWindow& file, int64_t at, int64_t& next);
  bool skipId3v2Tag(FileWindow& file, int64_t at, int64_t& next);
  // A missing-frame event at offset at, whose first four bytes are head.
  void noteMissingFrame(int64_t at, const uint8_t (&head)[4], int64_t previousOffset,
                        int32_t previousLength);
  // Keeps the first valid frame, or reports how frame differs from it.
  void noteChanges(const MpegFrameHeader& frame);
  // Looks for a Xing/Info header and a LAME tag in the first valid frame.
  bool findXingHeader(FileWindow& file, const MpegFrameHeader& frame);

  void writeFrameStatistics(OutputStream& sink) const;
  void writeRates(OutputStream& sink) const;
  void writeTagSections(OutputStream& sink) const;
  void writeXingSections(OutputStream& sink) const;
  void writeLameSection(OutputStream& sink) const;

  // The end at which each trailing-tag problem was reported, so that a later pass of the
  // end-of-file search does not report it again.
  int64_t reportedMusicMatchEnd_ = -1;
  int64_t reportedLyrics3v2End_ = -1;
  int64_t reportedLyrics3v1End_ = -1;
};
