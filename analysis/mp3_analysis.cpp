// The analysis's entry points: the scan of a file (trailing tags, frame walk, headers) and the
// report of it after the File and Size lines.
#include "analysis/mp3_analysis.h"

#include <cstdarg>
#include <cstring>
#include <iterator>

#include "analysis/byte_fields.h"
#include "analysis/file_window.h"
#include "analysis/report_output.h"
#include "core/size_text.h"
#include "files/file_error.h"
#include "files/file_ops.h"

namespace {

// Valid frames × samples ÷ sum of rates: the playing time in seconds.
int32_t DurationSeconds(int64_t validFrames, int64_t samples, int64_t rateTotal) {
  // Without valid frames the sum of rates is zero, and the division below would trap.
  if (rateTotal == 0) return 0;
  // Dividing by the sum of rates while multiplying by the frame count amounts to using the average
  // rate. For 1000 frames of 1152 samples at 44100 Hz: 1000 × 1152000 / 44100000 = 26 seconds, the
  // fraction dropped.
  int64_t product;
  if (!__builtin_mul_overflow(validFrames, samples, &product)) {
    return ClampToInt32(product / rateTotal);
  }
  // The wrapped product is useless after an overflow, so the quotient is formed again in floating
  // point.
  const long double seconds = static_cast<long double>(validFrames) * samples / rateTotal;
  return ClampToInt32(static_cast<int64_t>(seconds));
}

bool WriteSizeLine(OutputStream& sink, int64_t size) {
  // The temporary text lives until the end of the full expression, so its pointer stays valid
  // during the call.
  return WriteFormatW(sink, u"                  Size: %s\r\n", SizeTextW(size).TextW());
}

}  // namespace

namespace {

// Each problem kind's JSON name and what the --check line calls a count of it, in the order
// of the enum.
struct ProblemKindNames {
  const char* name;
  const char* countText;
};
constexpr ProblemKindNames kProblemKindNames[] = {
    {"missing_frame", "missing frames"},
    {"sample_rate_change", "sample rate changes"},
    {"version_change", "MPEG version changes"},
    {"layer_change", "MPEG layer changes"},
    {"lyrics3v1_corrupt", "corrupt Lyrics3v1 tag"},
    {"lyrics3v2_corrupt", "corrupt Lyrics3v2 tag"},
    {"tag_outside_file", "tags outside the file"},
};
static_assert(std::size(kProblemKindNames) == static_cast<size_t>(ProblemKind::kCount),
              "one name for each problem kind");

}  // namespace

const char* ProblemKindName(ProblemKind kind) {
  return kProblemKindNames[static_cast<int32_t>(kind)].name;
}

const char* ProblemKindCountText(ProblemKind kind) {
  return kProblemKindNames[static_cast<int32_t>(kind)].countText;
}

void Mp3Analysis::reset() {
  static_cast<FrameStatistics&>(*this) = FrameStatistics{};
  problems.buffer().Clear();
  problems.seek(0);
  problemRecords.clear();
  unlistedProblems = 0;
  std::memset(problemCounts, 0, sizeof problemCounts);
  id3v1Tags.Clear();
  id3v2Tags.Clear();
  musicMatchTags.Clear();
  apeOffset = 0;
  xing = XingHeader();
  lame = LameTag();
  apeFooter = ApeTagHeader();
  lyrics3v1Text.Clear();
  lyrics3v2Text.Clear();
  lyrics3v1Offset = lyrics3v2Offset = -1;
  firstFrame = MpegFrameHeader();
  hasFirstFrame = hasApeTag = hasXingHeader = hasLameTag = false;
  lyrics3v1Corrupt = lyrics3v2Corrupt = false;
  readResult = FileError::kSuccess;
  fileSize = 0;
  reportedMusicMatchEnd_ = reportedLyrics3v2End_ = reportedLyrics3v1End_ = -1;
}

bool Mp3Analysis::scanFile(const String& path) {
  // Clearing before the open keeps results of an earlier scan from surviving when the open fails.
  reset();
  FileWindow file;
  readResult = file.open(path);
  if (readResult != FileError::kSuccess) return false;
  return scanWindow(file);
}

bool Mp3Analysis::scanBytes(const char* data, int64_t size) {
  reset();
  FileWindow file;
  file.openMemory(data, size);
  return scanWindow(file);
}

bool Mp3Analysis::scanWindow(FileWindow& file) {
  reset();
  fileSize = file.size();
  const int64_t audioEnd = findTrailingTags(file);
  // The helpers read every cache line of their pieces: the walk then finds the pages mapped
  // and the headers near.
  const bool ahead =
      readAheadThreads > 0 && audioEnd >= FileWindow::kReadAheadBytes &&
      file.startReadAhead(0, audioEnd, FileWindow::kReadAheadPiece, readAheadThreads, {});
  const bool walked = walkFrames(file, audioEnd);
  if (ahead) file.finishReadAhead();
  // A file that changed while it was read gives no report: what was read may not fit together.
  if (!file.unchanged()) {
    readResult = file.result();
    return false;
  }
  if (!walked) return false;
  durationSeconds = DurationSeconds(validFrames(), sampleTotal, sampleRateTotal);
  return true;
}

void Mp3Analysis::noteProblem(ProblemKind kind, int64_t offset, const char16_t* format, ...) {
  // Counted before the limit is tested, so problemCounts covers unlisted problems too: the 10001st
  // raises its kind's count and unlistedProblems, but adds no text or record.
  ++problemCounts[static_cast<int32_t>(kind)];
  if (static_cast<int64_t>(problemRecords.size()) >= kMaxListedProblems) {
    ++unlistedProblems;
    return;
  }
  ProblemRecord record;
  record.kind = kind;
  record.offset = offset;
  // The position before and after writing gives the text's range in bytes. A first line of 10
  // UTF-16 units, line end included, gets start 0 and length 20, and the next record starts at 20.
  record.textStart = problems.size();
  va_list args;
  va_start(args, format);
  VWriteFormatW(problems, format, args);
  va_end(args);
  record.textBytes = problems.size() - record.textStart;
  problemRecords.push_back(record);
}

bool Mp3Analysis::analyzeFile(const String& path, OutputStream& sink, uint32_t flags) {
  if (!(flags & kNoFileLine)) WriteFormatW(sink, u"                  File: %s\r\n", path.TextW());
  const int64_t size = FileSizeOf(path);
  if (size < 0) {
    readResult = FileError::kNotFound;
    WriteTextW(sink, u"Error - file does not exist.\r\n");
    return true;
  }
  WriteSizeLine(sink, size);
  // The File and Size lines are already in the sink when the scan fails; the caller has to tell
  // the reason from readResult.
  if (!scanFile(path)) return false;
  writeReport(sink);
  return true;
}

bool Mp3Analysis::analyzeBytes(const String& path, const char* data, int64_t size,
                               OutputStream& sink, uint32_t flags) {
  if (!(flags & kNoFileLine)) WriteFormatW(sink, u"                  File: %s\r\n", path.TextW());
  WriteSizeLine(sink, size);
  // The path is only displayed here, so there is no missing-file case as in analyzeFile.
  if (!scanBytes(data, size)) return false;
  writeReport(sink);
  return true;
}
