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

struct PlannedFile;

// Whether the run is a library run: a folder target, a list of sources or a share of them.
// Library runs write nothing into the source tree.
bool IsLibraryRun(const BatchSettings& settings, bool folderTarget);
// Whether a file that cannot be converted (a damaged FLAC, a failed tag copy) is a failed file
// of the run, which goes on, rather than the end of the process or a file counted converted.
bool GoesOnPastBadFiles(const BatchSettings& settings);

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
  // file is the planned source with its target; targetFolder the folder target's folder
  // (empty for other targets), whose MP3s record their sources.
  FileConversion(EncoderEngine& engine, const PlannedFile& file, const String& targetFolder,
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
  const String& source_;
  const String& targetPath_;
  const String& relativePath_;  // the source's path below the folder it was found from
  const String& targetFolder_;
  String wavPath_;               // the WAV file encoded: the source, or the intermediate file
  std::optional<FlacStep> flac_;  // a FLAC source's part
  FileOutcome outcome_ = FileOutcome::kFailed;
};
