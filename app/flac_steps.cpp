#include "app/flac_steps.h"

#include "app/parallel_batch.h"

#include "app/batch_run.h"
#include "app/console.h"
#include "core/fatal.h"
#include "core/size_text.h"
#include "encoder/encoder_engine.h"
#include "files/file_error.h"
#include "files/file_ops.h"
#include "files/path.h"
#include "flac/same_place.h"
#include "flac/tag_transfer.h"
#include "platform/clock.h"
#include "platform/console.h"

namespace {

// The hook reaches the progress printer at most this often, on top of the printer's own
// throttle.
constexpr uint32_t kHookIntervalMs = 250;

}  // namespace

void ConsoleFlacToWav::onStreamInfo(const FLAC__StreamDecoder*,
                                    const FLAC__StreamMetadata* metadata) {
  const FLAC__StreamMetadata_StreamInfo& info = metadata->data.stream_info;
  PrintA("    Sample rate: %u Hz\r\n", info.sample_rate);
  PrintA("       Channels: %u\r\n", info.channels);
  PrintA("Bits per sample: %u\r\n", info.bits_per_sample);
  PrintA("  Total samples: %llu\r\n", static_cast<unsigned long long>(info.total_samples));
  if (info.sample_rate != 0) {
    uint64_t seconds = info.total_samples / info.sample_rate;
    PrintA("       Duration: %d:%02d\r\n", static_cast<int>(seconds / 60),
           static_cast<int>(seconds % 60));
  }
}

bool ConsoleFlacToWav::onProgress(uint64_t currentSample, uint64_t total, const String&) {
  uint32_t now = TickCount();
  if (lastHookTick != 0 && TickDistance(lastHookTick, now) < kHookIntervalMs) return false;
  lastHookTick = now;
  // A stream may hold more samples than it states; the percentage then stops at 100.
  uint64_t done = total != 0 && currentSample > total ? total : currentSample;
  return ShowProgress(static_cast<int64_t>(done), static_cast<int64_t>(total), 0, 0);
}

bool IsFlacSource(const String& path) {
  return HasExtension(path, u"flac");
}

String TargetPathOf(const String& sourcePath, const String& target) {
  String targetPath = target;
  EncoderEngine::NameTarget(sourcePath.TextW(), targetPath);
  return targetPath;
}

bool DecodeFlacSource(const String& path, const String& targetPath, FlacSource& flac) {
  uint32_t start = TickCount();
  flac.flacPath = path;
  WriteListW(u"Decoding FLAC ", path.TextW(), u"\r\n", nullptr);

  // The MP3 must not replace the FLAC source, nor take the intermediate file's own name
  // (where an existing file must stay untouched).
  String intermediate = path;
  ChangeExtension(intermediate, u"wav");
  if (IsSamePlace(targetPath, path) || IsSamePlace(targetPath, intermediate)) {
    PrintA("Failed, code %d: %s\r\n", static_cast<int>(EncodeError::kCreateTarget),
           EncoderEngine::ErrorName(EncodeError::kCreateTarget));
    return false;
  }

  ConsoleFlacToWav converter;
  converter.lastHookTick = 0;
  String wavPath;
  bool decoded;
  if (FileProgress* progress = WorkerFileProgress()) {
    // The samples are counted twice: decoded here, then encoded.
    progress->Pass(0, 1, 2);
    decoded = converter.decode(path, wavPath, targetPath);
  } else {
    // Keys typed during the decode are read by the progress printer, not echoed.
    ConsoleKeyMode keys(StdInputHandle());
    decoded = converter.decode(path, wavPath, targetPath);
  }
  if (!decoded) {
    // The converter has removed what it wrote; the rest of the list is not converted.
    String text("Failed to decode FLAC.\r\n");
    text.AppendA(converter.messages.buffer().TextA(), converter.messages.size());
    if (WorkerFileProgress() == nullptr) FatalExitA(text.TextA());
    flac.decodeFailure.MoveFrom(text);
    return false;
  }
  String duration = DurationTextA(TicksSince(start));
  PrintA("FLAC decode successful.  %s\r\n", duration.TextA());
  flac.flacSize = FileSizeOf(path);
  flac.wavPath.MoveFrom(wavPath);
  return true;
}

void RemoveIntermediateFile(const FlacSource& flac) {
  if (!flac.wavPath.IsEmpty()) RemoveFile(flac.wavPath, 0);
}

void CopyFlacTags(const FlacSource& flac, const String& targetPath) {
  if (flac.flacPath.IsEmpty()) return;
  if (!CopyTags(flac.flacPath, targetPath)) WriteA("Failed to copy meta tags.\r\n");
}

void ReportFlacSize(const FlacSource& flac, int64_t wavSize, bool keepIntermediate) {
  if (flac.wavPath.IsEmpty()) return;
  String size = SizeTextA(flac.flacSize);
  PrintA("FLAC size:  %s   Compression rate: %.0f%%\r\n", size.TextA(),
         CompressionRate(wavSize, flac.flacSize));
  if (keepIntermediate) return;
  if (!RemoveFile(flac.wavPath, 0)) {
    String reason = SystemErrorText();
    WriteListA("Failed to delete intermediate file: ", reason.TextA(), "\r\n", nullptr);
  }
}
