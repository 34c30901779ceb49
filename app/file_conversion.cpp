#include "app/file_conversion.h"

#include "analysis/report_output.h"
#include "app/console_writers.h"
#include "app/conversion_messages.h"
#include "app/folder_target.h"
#include "app/batch_plan.h"
#include "app/library_sync.h"
#include "app/library_tags.h"
#include "core/downmix.h"
#include "core/size_text.h"
#include "core/text_functions.h"
#include "encoder/encoder_engine.h"
#include "encoder/wave_source.h"
#include "files/file_ops.h"
#include "files/memory_stream.h"
#include "files/path_text.h"
#include "flac/flac_to_wav.h"
#include "platform/clock.h"
#include "platform/file_status.h"
#include "platform/stop_request.h"

namespace {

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

// A data chunk's size that a writer which could not seek back leaves: no size at all.
constexpr int64_t kUnknownDataSize = 0xFFFFFFFF;

// Whether the encode had the audio its source states; otherwise a line says what was missing.
bool HoldsItsAudio(const EncodeCounts& counts, const WaveFormat& format) {
  if (counts.readBytes == 0) {
    WriteA("The source holds no audio: the MP3 has no audio frame.\r\n");
    return false;
  }
  if (counts.readBytes >= counts.statedBytes || counts.statedBytes == kUnknownDataSize) return true;
  const int64_t missing = counts.statedBytes - counts.readBytes;
  const double seconds =
      format.avgBytesPerSec != 0 ? static_cast<double>(missing) / format.avgBytesPerSec : 0;
  String bytes = String::FormatIntW(missing);
  PrintW(u"The source's audio ends %s bytes (%.1f seconds) before its stated size.\r\n",
         bytes.TextW(), seconds);
  return false;
}

FileResult Ended(FileEnd end) {
  FileResult result;
  result.end = end;
  return result;
}

}  // namespace

bool IsLibraryRun(const BatchSettings& settings, bool folderTarget) {
  return folderTarget || settings.listSources || settings.share.shares > 0;
}

bool GoesOnPastBadFiles(const BatchSettings& settings) {
  return settings.summary || settings.sync;
}

String TargetPathOf(const String& sourcePath, const String& target) {
  String targetPath = target;
  EncoderEngine::NameTarget(sourcePath.TextW(), targetPath);
  return targetPath;
}

FileConversion::FileConversion(EncoderEngine& engine, const PlannedFile& file,
                               const String& targetFolder, const BatchSettings& settings)
    : engine_(engine),
      settings_(settings),
      source_(file.source),
      targetPath_(file.target),
      relativePath_(file.relativePath),
      targetFolder_(targetFolder),
      wavPath_(file.source) {
  if (IsFlacSource(source_)) flac_.emplace(source_);
}

FileResult FileConversion::Run(ConversionProgress& progress) {
  // In a folder target the MP3's folders are made first, never through a symbolic link.
  if (!targetFolder_.IsEmpty() && (!RefuseLinkOnTheWay(source_, targetPath_, targetFolder_) ||
                                   !MakeTargetFolders(source_, targetPath_)))
    return FileResult();
  // The source as it was before anything read it; compared again before the commit.
  platform::FileStatus before;
  const bool measured = platform::StatusOfPath(PathUtf8(source_).TextA(), &before);
  if (flac_) {
    // A FLAC source is decoded to an intermediate WAV file, which is then the WAV path.
    // Library runs write nothing into the library: the intermediate file hides beside the
    // MP3, unless /kif asks to keep it beside the source.
    const bool hidden =
        IsLibraryRun(settings_, !targetFolder_.IsEmpty()) && !settings_.keepIntermediate;
    switch (flac_->DecodeFor(targetPath_, progress, hidden, settings_.keepIntermediate)) {
      case FlacStep::Decode::kDone:
        wavPath_ = flac_->wavPath();
        break;
      case FlacStep::Decode::kRefused:
        return FileResult();
      case FlacStep::Decode::kFailed:
        // A worker stopped by the batch ends as stopped, not as a broken file.
        if (progress.StoppedByBatch()) {
          WriteA("Aborted by the user.\r\n");
          return Ended(FileEnd::kStopped);
        }
        // Runs that count their files go on past a damaged one (its reason is its line),
        // but not past a stop.
        if (GoesOnPastBadFiles(settings_) && !platform::StopRequested()) {
          WriteA(flac_->failure().TextA());
          return FileResult();
        }
        FileResult result = Ended(FileEnd::kFatal);
        result.fatalMessage = flac_->failure();
        return result;
    }
  } else {
    WriteLineW(source_.TextW());
  }

  WaveFormat format;
  if (!QueryFormat(wavPath_.TextW(), format)) {
    if (flac_) flac_->RemoveIntermediateFile();
    // The query was cut short, not the file found bad.
    if (platform::StopRequested()) return Ended(FileEnd::kStopped);
    PrintFormatFailure();
    return FileResult();
  }
  if (settings_.reportSource) ReportSource(wavPath_, format);
  if (!flac_ && format.channels > 2 && format.channels <= kMaxMixedChannels)
    PrintA("Mixed down from %d channels to stereo.\r\n", format.channels);

  uint32_t start = platform::TickCount();
  const int64_t wavSizeAtStart = FileSizeOf(wavPath_);
  // A FLAC source's decode counted its samples once already.
  const int64_t decoded = flac_ ? (wavSizeAtStart - kWavHeaderBytes) / format.blockAlign : 0;
  // The MP3 is written under a temporary name and takes the target's place only once it is
  // finished and tagged; on every other way out it is removed and an existing target stays.
  TemporaryTarget output;
  progress.BeginPass(decoded, format.blockAlign, 1);
  EncodeCounts counts;
  int32_t result = engine_.EncodeFile(wavPath_.TextW(), targetPath_, output, &progress, &counts);
  progress.EndPass();
  // A stop request that cut the encode's chunk search short stops it as one during the
  // encode does, though no target was created yet.
  if (result != 0 && platform::StopRequested()) result = EncodeError::kAborted;
  if (result != 0) return EncodeFailed(result);
  // The leading CR, spaces and CR wipe the last percentage from the line.
  String duration = DurationTextA(TicksSince(start));
  WriteListA("\r    \rMP3 encode successful.  ", duration.TextA(), "\r\n", nullptr);
  // Runs that count their files (a folder target, /summary, /sync) take no MP3 without audio,
  // nor one of a source whose data ends before its stated size, for converted.
  if ((!targetFolder_.IsEmpty() || GoesOnPastBadFiles(settings_)) &&
      !HoldsItsAudio(counts, format)) {
    output.Discard();
    if (flac_) flac_->RemoveIntermediateFile();
    return FileResult();
  }
  // A folder target's MP3 records its source (and a FLAC source without a front cover gets
  // the folder picture); one whose source can no longer be read as its kind goes without.
  TagAdditions additions;
  if (!targetFolder_.IsEmpty()) {
    MakeLibraryAdditions(source_, relativePath_, flac_ ? wavPath_ : String(), engine_.settings,
                         settings_.tags.version, additions);
  }
  // A tag copy that could not write the MP3 whole fails the file: the temporary file goes
  // and an existing target stays as it was. Runs that count their files fail any tag copy
  // that failed, so that a later run retries it.
  // A WAV source's tags (LIST/INFO, an id3 chunk) are carried as a FLAC source's are.
  const TagCopy copied = flac_ ? flac_->CopyTags(output.path(), settings_.tags, additions)
                               : CopyWavTags(source_, output.path(), settings_.tags, additions);
  if (copied == TagCopy::kTargetDamaged ||
      (copied == TagCopy::kFailed && GoesOnPastBadFiles(settings_))) {
    output.Discard();
    if (flac_) flac_->RemoveIntermediateFile();
    return FileResult();
  }
  // A source written while it was read may have given a mix of old and new audio. (One that
  // is gone was read whole: its open file kept its contents.)
  platform::FileStatus after;
  if (measured && platform::StatusOfPath(PathUtf8(source_).TextA(), &after) &&
      (after.size != before.size || after.modifiedNanos != before.modifiedNanos)) {
    WriteA("The source changed while it was read; its MP3 was not written.\r\n");
    output.Discard();
    if (flac_) flac_->RemoveIntermediateFile();
    return FileResult();
  }
  if (!output.Commit()) return EncodeFailed(EncodeError::kWriteTarget);
  outcome_ = FileOutcome::kConverted;
  ReportSizes(wavSizeAtStart);
  return FileResult();
}

FileResult FileConversion::EncodeFailed(int32_t result) {
  PrintEncodeFailure(result);
  if (flac_) flac_->RemoveIntermediateFile();
  return Ended(result == EncodeError::kAborted ? FileEnd::kStopped : FileEnd::kDone);
}

// A source that can no longer be measured (deleted meanwhile) counts with the size it had
// when its encode began.
void FileConversion::ReportSizes(int64_t wavSizeAtStart) {
  int64_t wavSize = FileSizeOf(wavPath_);
  if (wavSize < 0) wavSize = wavSizeAtStart;
  int64_t mp3Size = FileSizeOf(targetPath_);
  if (settings_.reportTarget) ReportTarget(targetPath_);
  if (flac_) flac_->ReportSize(settings_.keepIntermediate);
  String size = SizeTextA(mp3Size);
  PrintA("MP3 size: %s   Compression rate: %.0f%%\r\n", size.TextA(),
         CompressionRate(wavSize, mp3Size));
}
