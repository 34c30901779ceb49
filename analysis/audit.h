// The audit of an MP3 file beyond the report: a frame walk of its own in which a frame counts
// only when the next frame's header (or the end of the audio) confirms it, the layout of tags
// around the audio, the integrity checks of the Xing/Info, LAME and VBRI headers and of
// protected frames, all computed in one pass over the file's bytes; and the texts of it: the
// --check records and the path texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/file_window.h"
#include "analysis/id3v2_frames.h"
#include "analysis/stream_headers.h"

class String;

// What an audit result is about. One table (audit.cpp) gives each kind its JSON name, its role
// and its text.
enum class AuditKind : int32_t {
  // Integrity checks: a value the file states against the one the audit found.
  kXingFrames,
  kXingBytes,
  kVbriFrames,
  kLameTagCrc,
  kMusicCrc,
  kMusicLength,
  kFrameCrc,
  // The file is no MPEG Layer III audio.
  kNotMpegRiff,
  kNotMpegFlac,
  kNotMpegOgg,
  kNotMpeg,
  kLayer1Stream,
  kLayer2Stream,
  // Problems of the layout and the stream.
  kNoAudio,
  kJunkBeforeAudio,
  kJunkInAudio,
  kJunkAfterAudio,
  kTruncatedFrame,
  kSampleRateChange,
  kVersionChange,
  kLayerChange,
  kDuplicateId3v1,
  kSecondId3v2,
  kId3v2InAudio,
  kTagOutsideFile,
  kVbrWithoutHeader,
  // Notes: facts that are not problems.
  kFreeFormat,
  kChangedByMp3Gain,
  kCount
};

enum class AuditRole { kCheck, kNotMpeg, kProblem, kNote };

// The kind's name in the JSON output ("xing_frames", ...) and its role.
const char* AuditKindName(AuditKind kind);
AuditRole AuditKindRole(AuditKind kind);

// One check made or one thing found, at offset. A check states and finds a value (a count, a
// CRC); a change holds the value before (stated) and after it (found); junk and truncation
// hold byte counts.
struct AuditResult {
  AuditKind kind = AuditKind::kNotMpeg;
  int64_t offset = 0;
  int64_t stated = 0;
  int64_t found = 0;
  bool failed = true;  // a check that held is kept with failed false
  std::string text;    // one line, no full stop: "the Xing header states 40 frames; 38 were found"
};

enum class AuditVerdict { kClean, kProblems, kUnreadable, kNotMpeg };
const char* AuditVerdictName(AuditVerdict verdict);  // "clean", "problems", ...

// A block of the file: where it starts and how many bytes it has.
struct FileBlock {
  int64_t offset = 0;
  int64_t size = 0;
};

class Mp3Audit {
 public:
  // Problems listed one by one, at most this many (the rest are counted), so that a crafted
  // file cannot make the output grow without bound.
  static constexpr int32_t kMaxListedProblems = 10000;

  // Tags larger than this are not read for their frames.
  static constexpr int64_t kMaxTagBytesRead = 16 << 20;

  // Set before the audit to have the frames of the ID3v2 tags before the audio read.
  bool readTagFrames = false;
  // Set before the audit to have this many threads beside the walk compute the music CRC of a
  // file whose music has at least crcAheadBytes, in pieces of crcPieceBytes, mapping its pages
  // ahead of the walk (without a music CRC, only map the pages of that much audio); 0: the walk
  // reads alone.
  int32_t crcThreads = 0;
  int64_t crcAheadBytes = FileWindow::kReadAheadBytes;
  int64_t crcPieceBytes = FileWindow::kReadAheadPiece;

  // The audit of the file at path; false when it cannot be read (readResult tells why).
  bool auditFile(const String& path);
  // The audit of the bytes an open window shows; false when reading failed.
  bool auditWindow(FileWindow& file);

  AuditVerdict verdict() const;
  // True when a result of the role was found (a check that failed, for kCheck).
  bool has(AuditRole role) const;
  bool has(AuditKind kind) const;

  int32_t readResult = 0;  // a FileError code or one of FileWindow's
  int64_t fileSize = 0;
  std::vector<AuditResult> results;  // in the order found; checks that held included
  int64_t unlistedProblems = 0;  // problems past kMaxListedProblems

  // The layout, for the JSON record and the repair.
  std::vector<FileBlock> leadingTags;   // ID3v2 (and APE) tags before the audio, in order
  std::vector<FileBlock> trailingTags;  // tags after the audio, from the end of the file inward
  std::vector<FileBlock> id3v1Tags;     // the ID3v1 tags among them, the last one first
  // The confirmed frames, adjacent ones joined into blocks of up to kMaxFrameBlock bytes; the
  // Xing/VBRI frame is a block of its own.
  std::vector<FileBlock> frames;
  static constexpr int64_t kMaxFrameBlock = 1 << 20;
  int64_t audioStart = 0;  // after the leading tags
  int64_t audioEnd = 0;    // before the trailing tags
  bool hasMp3GainItems = false;  // an APE tag holds MP3GAIN_* items
  struct TagFrames {
    int64_t offset;
    std::vector<Id3v2Frame> frames;
  };
  std::vector<TagFrames> tagFrames;  // with readTagFrames: of each ID3v2 tag before the audio

  // The headers of the first frame.
  bool hasXing = false;
  bool hasLame = false;  // a LAME-format tag after the Xing/Info header, any encoder
  bool hasVbri = false;
  XingHeader xing;
  LameTag lame;
  VbriHeader vbri;
  MpegFrameHeader firstFrame;  // valid when frames is not empty
  int64_t audioFrames = 0;     // the confirmed frames without the Xing/VBRI frame
  int64_t streamBytes = 0;     // from the Xing frame's start to the last frame's end
  // The CRC of the LAME tag's music over its frames alone: equal to the stored one when only
  // junk between the frames made the music CRC fail.
  uint32_t framesMusicCrc() const { return framesCrcForked_ ? framesCrc_ : musicCrc_; }

 private:
  void reset();
  void findLeadingTags(FileWindow& file);
  void findTrailingTags(FileWindow& file);
  bool findApeFooter(FileWindow& file, int64_t& end);
  void walkAudio(FileWindow& file);
  bool classifyWithoutFrames(FileWindow& file);
  void walk(FileWindow& file, int64_t first);
  // A valid header at at whose frame the next header (or the end of the audio) confirms; free
  // format is not looked for here.
  bool confirmedAt(FileWindow& file, int64_t at, MpegFrameHeader& frame, int32_t chain);
  int64_t resynchronise(FileWindow& file, int64_t from);
  // Records the junk from from up to again, the next frame found, and reads that frame into
  // frame at at; with no frame found (again < 0) the junk runs to the end and it gives false.
  bool skipJunk(FileWindow& file, int64_t from, int64_t again, MpegFrameHeader& frame,
                int64_t& at);
  void acceptFrame(FileWindow& file, const MpegFrameHeader& frame);
  // Takes the frames from frame (at at) on that repeat the header of the audio frame taken
  // last and whose next header repeats it too, as far as the window holds them; frame, at
  // and previous then stand at the first frame not taken.
  void takeRepeats(FileWindow& file, MpegFrameHeader& frame, int64_t& at,
                   MpegFrameHeader& previous);
  // Adds [offset, offset + size) to the frames.
  void addFrameBytes(int64_t offset, int64_t size, bool headerFrame);
  void noteChanges(const MpegFrameHeader& previous, const MpegFrameHeader& frame);
  void readHeaders(FileWindow& file, const MpegFrameHeader& frame);
  void checkFrameCrc(FileWindow& file, const MpegFrameHeader& frame);
  // The check of the frame CRC of the protected Layer III frame at bytes (at offset).
  void checkFrameCrc(const uint8_t* bytes, int64_t offset, int32_t side);
  void runMusicCrc(FileWindow& file, int64_t to);
  // Starts the helpers of crcThreads for the walk from first on, and ends them.
  void startReadAhead(FileWindow& file, int64_t first);
  void finishReadAhead(FileWindow& file);
  void forkFramesCrc(FileWindow& file);
  void checkHeaders(FileWindow& file);
  void add(AuditKind kind, int64_t offset, int64_t stated = 0, int64_t found = 0,
           bool failed = true);

  // The music CRC of the LAME tag, run over the bytes as the walk passes them.
  int64_t musicStart_ = -1;
  int64_t musicEnd_ = -1;
  int64_t musicDone_ = -1;
  uint32_t musicCrc_ = 0;
  // With crcThreads: the music CRC of each piece of the read-ahead, computed beside the walk
  // (crcAhead_), or without a music CRC the pages of the audio mapped ahead (readAhead_).
  bool crcAhead_ = false;
  bool readAhead_ = false;
  std::vector<uint32_t> pieceCrcs_;
  // The CRC over the frames only, junk between them left out: the music CRC until junk
  // comes (forked then), computed on its own only after it.
  int64_t listedProblems_ = 0;
  bool framesCrcForked_ = false;
  int64_t acceptedEnd_ = 0;  // where the last frame the walk took ends
  uint32_t framesCrc_ = 0;
  int64_t framesCrcLeft_ = 0;
  // The header of the audio frame taken last, without the bits that may differ from frame to
  // frame of one stream (padding, private bit, mode extension, copyright, original); 0: none.
  uint32_t repeatKey_ = 0;
  int32_t minBitRate_ = 0;
  int32_t maxBitRate_ = 0;
  bool freeFormat_ = false;
  int32_t freeLength_ = 0;
};

// The --check records of an audited file: "PATH: OFFSET: TEXT" for each problem (and each
// failed check), each ended by end ('\n', or NUL for -0); nothing for a clean file.
std::string CheckRecords(const std::string& pathBytes, const Mp3Audit& audit, char end);
// The --check record of a file that could not be read: "PATH: -: cannot be read: ERROR".
std::string UnreadableRecord(const std::string& pathBytes, const std::string& error, char end);

// The text of a path for --check: as it is when it is UTF-8 without control characters,
// EscapedPath otherwise.
std::string CheckPath(const std::string& pathBytes);
// The text of a path for the console and JSON: UTF-8, bytes that are not UTF-8 shown as U+FFFD.
std::string DisplayPath(const std::string& pathBytes);
// The path with every byte that is not part of valid UTF-8, every control byte and "%" written
// as %XX (two upper-case hex digits): text that gives back the exact bytes.
std::string EscapedPath(const std::string& pathBytes);
// The bytes an EscapedPath text stands for.
std::string UnescapedPath(const std::string& text);
// True when the bytes are valid UTF-8.
bool IsUtf8(const std::string& bytes);

class Mp3Analysis;
// One JSON object (no line break) with every fact of the analysis and the audit of the file
// at pathBytes.
std::string JsonRecord(const std::string& pathBytes, const Mp3Analysis& analysis,
                       const Mp3Audit& audit);
// The JSON object of a file that could not be read: its path, the verdict and the error text.
std::string JsonError(const std::string& pathBytes, const std::string& error);
