// One source file's way to its MP3: the FLAC decode when it is a FLAC source, the format
// query, the source report, the encode, the tag copy, the replacement of the target, and the
// closing lines, all in one object made per file.
#pragma once

#include <cstdint>
#include <optional>

#include "app/conversion_progress.h"
#include "app/flac_step.h"
#include "app/library_mode.h"
#include "core/string.h"
#include "files/source_list.h"
#include "flac/tag_transfer.h"

class EncoderEngine;

// The settings of a batch run that every file's conversion uses.
struct BatchSettings {
  bool reportSource = false;      // /ai: print the source's format record
  bool reportTarget = false;      // /ao: print the analysis of the MP3 file
  bool keepIntermediate = false;  // /kif: keep the WAV decoded from a FLAC source
  int32_t jobs = 1;               // /jN: files converted at once

  // Library runs.
  bool update = false;   // /update: pass over sources whose MP3 is up to date
  bool yes = false;      // /yes: the question is answered with yes
  bool summary = false;  // /summary: closing counts, failed files, exit code 3
  bool listSources = false;  // /list: the source argument names a list of paths
  SourceShare share;         // /shardK,N: the share of the sources this run converts
  // /id3v23: the version of the ID3v2 tag written.
  Id3v2Version tagVersion = Id3v2Version::k4;
  // Set by the batch: the target is a folder, so each MP3's folders are made as needed.
  bool folderTarget = false;
};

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
