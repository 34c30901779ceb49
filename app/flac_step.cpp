#include "app/flac_step.h"

#include "app/console_writers.h"
#include "app/conversion_messages.h"
#include "core/size_text.h"
#include "encoder/encoder_engine.h"
#include "encoder/temporary_target.h"
#include "files/file_error.h"
#include "files/file_ops.h"
#include "files/path.h"
#include "files/same_place.h"
#include "flac/flac_to_wav.h"
#include "flac/tag_transfer.h"
#include "platform/clock.h"

namespace {

// The decode reaches the file's progress at most this often.
constexpr uint32_t kDecodeIntervalMs = 250;

// The converter with the console's stream lines.
class ConsoleFlacToWav : public FlacToWav {
 protected:
  void onStreamInfo(const FlacStreamInfo& info) override {
    PrintA("    Sample rate: %u Hz\r\n", info.sampleRate);
    PrintA("       Channels: %u\r\n", info.channels);
    PrintA("Bits per sample: %u\r\n", info.bitsPerSample);
    PrintA("  Total samples: %llu\r\n", static_cast<unsigned long long>(info.totalSamples));
    if (info.sampleRate != 0) {
      uint64_t seconds = info.totalSamples / info.sampleRate;
      PrintA("       Duration: %d:%02d\r\n", static_cast<int>(seconds / 60),
             static_cast<int>(seconds % 60));
    }
  }
};

}  // namespace

bool IsFlacSource(const String& path) {
  return HasExtension(path, u"flac");
}

bool FlacDecodeProgress::Report(int64_t sample, int64_t total) {
  uint32_t now = platform::TickCount();
  if (lastTick_ != 0 && TickDistance(lastTick_, now) < kDecodeIntervalMs) return false;
  lastTick_ = now;
  // A stream may hold more samples than it states; the percentage then stops at 100.
  int64_t done = total != 0 && sample > total ? total : sample;
  return to_.Report(done, total);
}

FlacStep::Decode FlacStep::DecodeFor(const String& targetPath, ConversionProgress& progress,
                                     bool hidden, bool keepIntermediate) {
  uint32_t start = platform::TickCount();
  WriteListW(u"Decoding FLAC ", flacPath_.TextW(), u"\r\n", nullptr);

  // The MP3 must not replace the FLAC source, nor take the intermediate file's own name
  // (where an existing file must stay untouched).
  String intermediate = flacPath_;
  ChangeExtension(intermediate, u"wav");
  if (IsSamePlace(targetPath, flacPath_) || IsSamePlace(targetPath, intermediate)) {
    PrintEncodeFailure(EncodeError::kCreateTarget);
    return Decode::kRefused;
  }

  // A device, a pipe or a folder has no audio to decode, and may never end.
  if (!IsRegularFileW(flacPath_)) {
    PrintFormatFailure();
    return Decode::kRefused;
  }

  ConsoleFlacToWav converter;
  // A source folder that may not be written (a read-only collection): the intermediate file
  // goes beside the MP3, or else to the temporary folder.
  converter.otherFolders[0] = FolderOf(targetPath);
  converter.otherFolders[1] = TemporaryFolder();
  FlacDecodeProgress decodeProgress(progress);
  String wavPath;
  if (hidden) {
    wavPath = HiddenPartialName(targetPath, 1, u".wav");
    converter.markIntermediate = true;
  }
  // One removed after the encode never needs to reach the disk.
  converter.flushToDisk = keepIntermediate;
  // The samples are counted twice: decoded here, then encoded.
  progress.BeginPass(0, 1, 2);
  bool decoded = converter.decode(flacPath_, wavPath, targetPath, &decodeProgress);
  progress.EndPass();
  if (!decoded) {
    // The converter has removed what it wrote; the rest of the list is not converted.
    failure_.AssignA("Failed to decode FLAC.\r\n");
    failure_.AppendA(converter.messages.buffer().TextA(), converter.messages.size());
    return Decode::kFailed;
  }
  String duration = DurationTextA(TicksSince(start));
  PrintA("FLAC decode successful.  %s\r\n", duration.TextA());
  if (converter.mixedFrom() != 0)
    PrintA("Mixed down from %u channels to stereo.\r\n", converter.mixedFrom());
  flacSize_ = FileSizeOf(flacPath_);
  // The PCM the FLAC file holds, at its own depth and channel count, as a WAV file would.
  const uint64_t sampleBytes = (converter.bitsPerSample + 7) / 8;
  pcmSize_ = kWavHeaderBytes + static_cast<int64_t>(converter.decodedSamples() *
                                                    converter.sourceChannels * sampleBytes);
  wavPath_.MoveFrom(wavPath);
  intermediate_ = converter.takeIntermediate();
  mark_ = converter.takeMark();
  return Decode::kDone;
}

void FlacStep::ReleaseMark() const {
  platform::CloseFile(mark_);
  mark_ = platform::kNoFile;
}

void FlacStep::RemoveIntermediateFile() const {
  if (!wavPath_.IsEmpty()) RemoveFile(wavPath_, 0);
  ReleaseMark();
}

TagCopy FlacStep::CopyTags(const String& mp3Path, const TagOptions& options,
                           const TagAdditions& additions) const {
  SourceTags tags;
  if (!ReadSourceTags(flacPath_, tags)) {
    WriteA("Failed to copy meta tags.\r\n");
    return TagCopy::kFailed;
  }
  return WriteTagsInto(tags, mp3Path, options, additions);
}

TagCopy WriteTagsInto(const SourceTags& tags, const String& mp3Path, const TagOptions& options,
                      const TagAdditions& additions) {
  std::vector<std::string> notes;
  TagCopy copied = WriteSourceTags(tags, mp3Path, options, additions, &notes);
  for (const std::string& note : notes) WriteListA(note.c_str(), "\r\n", nullptr);
  if (copied != TagCopy::kCopied) WriteA("Failed to copy meta tags.\r\n");
  return copied;
}

TagCopy CopyWavTags(const String& wavPath, const String& mp3Path, const TagOptions& options,
                    const TagAdditions& additions) {
  SourceTags tags;
  ReadWavTags(wavPath, tags);
  if (tags.empty() && additions.firstFrameDescription.empty() && additions.coverData.empty()) {
    for (const std::string& note : tags.notes) WriteListA(note.c_str(), "\r\n", nullptr);
    return TagCopy::kCopied;
  }
  return WriteTagsInto(tags, mp3Path, options, additions);
}

void FlacStep::ReportSize(bool keepIntermediate) const {
  String size = SizeTextA(flacSize_);
  PrintA("FLAC size:  %s   Compression rate: %.0f%%\r\n", size.TextA(),
         CompressionRate(pcmSize_, flacSize_));
  if (keepIntermediate) {
    intermediate_ = platform::PartialOutputFile();
    ReleaseMark();
    return;
  }
  if (!RemoveFile(wavPath_, 0)) {
    String reason = SystemErrorText();
    WriteListA("Failed to delete intermediate file: ", reason.TextA(), "\r\n", nullptr);
  }
  ReleaseMark();
}
