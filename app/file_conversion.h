// One source file's way to its MP3: the FLAC decode when it is a FLAC source, the format
// query, the source report, the encode, the tag copy, the replacement of the target, and the
// closing lines, all in one object made per file.
#pragma once

#include <cstdint>
#include <optional>

#include "app/batch_settings.h"
#include "app/conversion_progress.h"
#include "app/flac_step.h"
#include "app/batch_summary.h"
#include "core/string.h"

class EncoderEngine;

// How converting one file ended.
enum class FileEnd {
  kDone,     // converted, or failed in a way the batch goes on from
  kStopped,  // a stop request ended it; the batch ends with -2
  kFatal,    // the process ends with the file's fatal message (a failed FLAC decode)
};

struct FileResult {
  FileEnd end = FileEnd::kDone;
  String fatalMessage;  // kFatal: the text of the fatal exit
};

// The MP3 target of a source, WAV or FLAC: target (may be empty) completed for it by the
// encoder's naming rule, so that a FLAC file's MP3 is named after it whatever name the
// intermediate file gets.
String TargetPathOf(const String& sourcePath, const String& target);

class FileConversion {
 public:
  // source is the file to convert, target the batch's target argument (may be empty), which
  // is completed for this source here, once.
  FileConversion(EncoderEngine& engine, const String& source, const String& target,
                 const BatchSettings& settings);

  // Converts the file, writing its lines to the console and its progress to progress. Ends
  // kStopped when the run must stop (a stop request, or the batch stopping this worker), and
  // kFatal after a failed FLAC decode, whose text then ends the process.
  FileResult Run(ConversionProgress& progress);

  const String& targetPath() const { return targetPath_; }
  // How the file ended, for the summary: converted or failed.
  FileOutcome outcome() const { return outcome_; }

 private:
  // The failure line of an encode, and the removal of the intermediate file. Ends kStopped
  // after the user's stop.
  FileResult EncodeFailed(int32_t result);
  // The closing lines of a converted file.
  void ReportSizes(int64_t wavSizeAtStart);

  EncoderEngine& engine_;
  const BatchSettings& settings_;
  String source_;
  String targetPath_;
  String wavPath_;               // the WAV file encoded: the source, or the intermediate file
  std::optional<FlacStep> flac_;  // a FLAC source's part
  FileOutcome outcome_ = FileOutcome::kFailed;
};
