// The FLAC part of a file's conversion: decoding the FLAC source into an intermediate WAV file
// with the stream lines and the progress, the tag copy after the encode, the FLAC size line and
// the removal of the intermediate file. A WAV source has no FLAC part.
#pragma once

#include <cstdint>

#include "app/conversion_progress.h"
#include "core/string.h"
#include "flac/tag_transfer.h"
#include "platform/file.h"
#include "platform/partial_output.h"

// Writes a source's tag with the additions into the MP3 file mp3Path, with a line for each thing
// of the source left out, and "Failed to copy meta tags." when it failed. After kTargetDamaged
// the MP3 file must not take the target's place.
TagCopy WriteTagsInto(const SourceTags& tags, const String& mp3Path, const TagOptions& options,
                      const TagAdditions& additions);
// The same for a WAV source's LIST/INFO fields and id3 chunk; a WAV file without them, and
// without additions, leaves the MP3 file untouched (kCopied).
TagCopy CopyWavTags(const String& wavPath, const String& mp3Path, const TagOptions& options,
                    const TagAdditions& additions);

// True when path names a FLAC source (the extension "flac" in any letter case).
bool IsFlacSource(const String& path);

// The decode's progress on its way to the file's progress: passed on at most every 250
// milliseconds (on top of the printer's own throttle), with a sample number past the stated
// total shown as the total.
class FlacDecodeProgress : public ProgressSink {
 public:
  explicit FlacDecodeProgress(ProgressSink& to) : to_(to) {}
  bool Report(int64_t sample, int64_t total) override;
  // The tick of the latest call passed on; 0 before the first.
  uint32_t lastTick() const { return lastTick_; }

 private:
  ProgressSink& to_;
  uint32_t lastTick_ = 0;
};

class FlacStep {
 public:
  enum class Decode {
    kDone,     // the intermediate file is written
    kRefused,  // the target is the FLAC source or the intermediate file's name, or the source
               // is not a regular file (line written)
    kFailed,   // the decode failed; failure() holds the text that ends the process
  };

  explicit FlacStep(const String& flacPath) : flacPath_(flacPath) {}
  ~FlacStep() { ReleaseMark(); }
  FlacStep(const FlacStep&) = delete;
  FlacStep& operator=(const FlacStep&) = delete;

  // Writes "Decoding FLAC" and the path, refuses a target that is the FLAC source or the
  // intermediate file's name (the failure line of code 6, nothing written) and a source that is
  // not a regular file (the format failure line), decodes with the stream lines and the
  // progress, and writes the success line. The intermediate file is created beside the source,
  // or when that folder may not be written, beside the MP3 target, or else in the temporary
  // folder; with hidden (library runs, which must not write into the library) it is instead a
  // hidden file beside the MP3 target, named like its partial MP3 with the ending ".wav" and
  // marked as being written, so that no other run takes it for a source and a later run
  // removes it when a killed one left it. A failed decode leaves no intermediate file;
  // failure() is then "Failed to decode FLAC." and the converter's messages.
  // The intermediate file is flushed to the disk only when it is kept (keepIntermediate).
  Decode DecodeFor(const String& targetPath, ConversionProgress& progress, bool hidden = false,
                   bool keepIntermediate = false);

  const String& wavPath() const { return wavPath_; }
  const String& failure() const { return failure_; }

  // After a failed encode: removes the intermediate file, whatever /kif says.
  void RemoveIntermediateFile() const;
  // After a successful encode: the FLAC file's tags and pictures into the MP3 file mp3Path, in
  // an ID3v2 tag as options say, with additions, and a line for each thing of the source left
  // out; a failure is reported with "Failed to copy meta tags.". After kTargetDamaged the MP3
  // file must not take the target's place.
  TagCopy CopyTags(const String& mp3Path, const TagOptions& options,
                   const TagAdditions& additions = {}) const;
  // The FLAC size line against the size of the PCM the FLAC file holds (at its own depth and
  // channel count, with a WAV header), then the removal of the intermediate file unless
  // keepIntermediate (/kif).
  void ReportSize(bool keepIntermediate) const;

 private:
  String flacPath_;
  String wavPath_;        // the intermediate WAV file, once decoded
  int64_t flacSize_ = 0;  // the FLAC source's size in bytes
  int64_t pcmSize_ = 0;   // the size of its PCM as a WAV file
  String failure_;
  // Ends the intermediate file's being-written mark, once it is removed or kept.
  void ReleaseMark() const;

  // The intermediate file stays among the files a forced end deletes until it is removed or
  // kept.
  mutable platform::PartialOutputFile intermediate_;
  // A hidden intermediate file's being-written mark.
  mutable platform::FileHandle mark_ = platform::kNoFile;
};
