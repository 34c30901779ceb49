#include "app/batch_run.h"

#include "analysis/target_details.h"
#include "app/console.h"
#include "app/flac_steps.h"
#include "app/parallel_batch.h"
#include "core/size_text.h"
#include "core/text_functions.h"
#include "encoder/encoder_engine.h"
#include "encoder/wave_source.h"
#include "files/file_ops.h"
#include "files/file_spec.h"
#include "files/memory_stream.h"
#include "flac/flac_to_wav.h"
#include "platform/clock.h"
#include "platform/console.h"

namespace {

constexpr uint32_t kProgressIntervalMs = 200;

// Prints the problem text and asks whether to go on. Returns -1 or 0 as the exit code when
// the run ends here, or 1 to go on.
int ReportProblems(String& problems, const FileNameList& files) {
  problems.TrimRightW();
  if (problems.IsEmpty()) return 1;
  WriteLineW(problems.TextW());
  if (files.count == 0) return -1;
  WriteA("\r\nDo you wish to proceed anyway (Y/N)?");
  uint32_t key = WaitKey();
  if ((ToUpperAsciiChar(key) & 0xFF) != 'Y') return 0;
  WriteA("\r\n\r\n");
  return 1;
}

void ReportSource(const String& wavPath, const WaveFormat& format) {
  WriteA("SOURCE DETAILS\r\n");
  PrintW(u"       File: %s\r\n", wavPath.TextW());
  PrintA("   Channels: %d\r\n", format.channels);
  PrintA("Samples/sec: %d\r\n", format.samplesPerSec);
  PrintA("  Bytes/sec: %d\r\n", format.avgBytesPerSec);
  PrintA("Block align: %d\r\n", format.blockAlign);
  PrintA("Bits/sample: %d\r\n", format.bitsPerSample);
}

// The analysis of the MP3 file (/ao).
void ReportTarget(const String& targetPath) {
  MemoryStream report;
  WriteTargetDetails(targetPath, report);
  WriteCountW(report.buffer().TextW(), report.buffer().CountW());
}

// The closing lines of a converted file. A source that can no longer be measured (deleted
// meanwhile) counts with the size it had when its encode began.
void ReportSizes(const String& wavPath, int64_t wavSizeAtStart, const String& targetPath,
                 const FlacSource& flac, const BatchFlags& flags) {
  int64_t wavSize = FileSizeOf(wavPath);
  if (wavSize < 0) wavSize = wavSizeAtStart;
  int64_t mp3Size = FileSizeOf(targetPath);
  if (flags.reportTarget) ReportTarget(targetPath);
  ReportFlacSize(flac, wavSize, flags.keepIntermediate);
  String size = SizeTextA(mp3Size);
  PrintA("MP3 size: %s   Compression rate: %.0f%%\r\n", size.TextA(),
         CompressionRate(wavSize, mp3Size));
}

FileResult Stopped() {
  FileResult result;
  result.end = FileEnd::kStopped;
  return result;
}

// The failure line of an encode, and the removal of the intermediate file. Ends kStopped
// after the user's stop.
FileResult EncodeFailed(int32_t result, const FlacSource& flac) {
  PrintA("Failed, code %d: %s\r\n", result, EncoderEngine::ErrorName(result));
  RemoveIntermediateFile(flac);
  return result == EncodeError::kAborted ? Stopped() : FileResult();
}

// One source file: format check, optional report, encode, closing lines. Ends kStopped when
// the run must stop (a stop request), and kFatal after a failed FLAC decode on a worker
// thread (on the main thread that decode ends the process).
FileResult ConvertFile(EncoderEngine& engine, const String& path, const String& target,
                       const BatchFlags& flags) {
  // A FLAC source is decoded to an intermediate WAV file, which is then the WAV path.
  FlacSource flac;
  String wavPath = path;
  String targetPath = target;
  if (IsFlacSource(path)) {
    targetPath = TargetPathOf(path, target);
    if (!DecodeFlacSource(path, targetPath, flac)) {
      FileResult result;
      if (flac.decodeFailure.IsEmpty()) return result;
      // A worker stopped by the batch ends as stopped, not as a broken file.
      if (WorkerMustStop() || StopRequested()) {
        WriteA("Aborted by the user.\r\n");
        return Stopped();
      }
      result.end = FileEnd::kFatal;
      result.fatalMessage.MoveFrom(flac.decodeFailure);
      return result;
    }
    wavPath = flac.wavPath;
  } else {
    WriteLineW(path.TextW());
  }

  WaveFormat format;
  if (!QueryFormat(wavPath.TextW(), format)) {
    RemoveIntermediateFile(flac);
    // The query was cut short, not the file found bad.
    if (StopRequested()) return Stopped();
    WriteA("Failed to determine the source file's audio format.\r\n");
    return FileResult();
  }
  if (flags.reportSource) ReportSource(wavPath, format);

  uint32_t start = TickCount();
  const int64_t wavSizeAtStart = FileSizeOf(wavPath);
  int32_t result;
  // The MP3 is written under a temporary name and takes the target's place only once it is
  // finished and tagged; on every other way out it is removed and an existing target stays.
  TemporaryTarget output;
  if (FileProgress* progress = WorkerFileProgress()) {
    // A FLAC source's decode counted its samples once already.
    int64_t decoded =
        flac.wavPath.IsEmpty() ? 0 : (wavSizeAtStart - kWavHeaderBytes) / format.blockAlign;
    progress->Pass(decoded, format.blockAlign, 1);
    result = engine.EncodeFile(wavPath.TextW(), targetPath, output);
  } else {
    // Keys typed during the encode are read by the progress printer, not echoed.
    ConsoleKeyMode keys(StdInputHandle());
    result = engine.EncodeFile(wavPath.TextW(), targetPath, output);
  }
  // A stop request that cut the encode's chunk search short stops it as one during the
  // encode does, though no target was created yet.
  if (result != 0 && StopRequested()) result = EncodeError::kAborted;
  if (result != 0) return EncodeFailed(result, flac);
  // The leading CR, spaces and CR wipe the last percentage from the line.
  String duration = DurationTextA(TicksSince(start));
  WriteListA("\r    \rMP3 encode successful.  ", duration.TextA(), "\r\n", nullptr);
  CopyFlacTags(flac, output.path());
  if (!output.Commit()) return EncodeFailed(EncodeError::kWriteTarget, flac);
  ReportSizes(wavPath, wavSizeAtStart, targetPath, flac, flags);
  return FileResult();
}

}  // namespace

bool ProgressThrottle::Due(uint32_t now) {
  if (lastTick_ != 0 && TickDistance(lastTick_, now) <= kProgressIntervalMs) return false;
  lastTick_ = now;
  return true;
}

ProgressThrottle& BatchProgressThrottle() {
  static ProgressThrottle throttle;
  return throttle;
}

bool ShowProgress(int64_t done, int64_t total, int32_t, int32_t) {
  // A worker of a parallel batch reports to the batch, which prints and reads the keys.
  if (FileProgress* progress = WorkerFileProgress()) {
    progress->Report(done, total);
    return WorkerMustStop() || StopRequested();
  }
  if (BatchProgressThrottle().Due(TickCount()) && total != 0)
    PrintA("%I64d%%\r", done * 100 / total);
  // Polled on every call, printed or not.
  return ReadKey() == kKeyEscape || StopRequested();
}

int RunBatch(EncoderEngine& engine, const String& source, const String& target,
             const BatchFlags& flags) {
  FileNameList files;
  String problems;
  ExpandFileSpec(source, files, CurrentFolder(), problems);
  // A stop request outside an encode ends the run at once; nothing was written yet.
  if (StopRequested()) return -2;
  int proceed = ReportProblems(problems, files);
  if (proceed != 1) return proceed;

  if (flags.jobs > 1 && files.count > 1) {
    return RunFilesInParallel(
        files.count, flags.jobs, [&](int32_t i) { return TargetPathOf(files.GetAt(i), target); },
        [&](int32_t i) { return ConvertFile(engine, files.GetAt(i), target, flags); });
  }
  for (int32_t i = 0; i < files.count; ++i) {
    if (StopRequested()) return -2;
    if (i > 0) WriteW(u"\r\n");
    if (ConvertFile(engine, files.GetAt(i), target, flags).end == FileEnd::kStopped) return -2;
  }
  return 0;
}
