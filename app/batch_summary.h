// The outcome of every file of a run and the closing summary that /summary prints.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/string.h"
#include "core/vector.h"

// How a file of the batch ended, as the summary counts it.
enum class FileOutcome : uint8_t {
  kNotRun,      // not reached: the run was stopped before it
  kConverted,   // its MP3 was written (a failed tag copy included)
  kPassedOver,  // /update, /sync: its MP3 was up to date
  kFailed,      // no MP3 was written
  kRetagged,    // /sync: its MP3's tag was rewritten
  kMoved,       // /sync: the MP3 of its old place was renamed into place and retagged
};

// The outcome of every file of a run. Each file's outcome is noted by the one thread that
// converts it; the summary is read once every file has ended.
class BatchSummary {
 public:
  explicit BatchSummary(int32_t files) : outcomes_(files, FileOutcome::kNotRun) {}
  void Note(int32_t file, FileOutcome outcome) { outcomes_[file] = outcome; }
  FileOutcome OutcomeOf(int32_t file) const { return outcomes_[file]; }
  bool AnyFailed() const;
  // Notes kPassedOver for each file for which upToDate is true, asking on up to `threads`
  // threads at once (each file once, by one of them); returns how many there are.
  int32_t NotePassedOver(int32_t threads, const std::function<bool(int32_t)>& upToDate);
  // /sync: an MP3 whose source is gone was removed, or could not be removed (a failure).
  void NoteRemoved() { ++removed_; }
  void NoteRemovalFailed(const String& mp3) { failedRemovals_.push_back(mp3); }
  // After the last file's block: an empty line, "Summary: C converted, P passed over, F
  // failed" (with /sync "Summary: C converted, R retagged, M moved, D removed, P passed over,
  // F failed"), then "Failed: " and the path of each failed file (pathOf(i) for file i), and
  // of each MP3 that could not be removed.
  void Print(const std::function<const String&(int32_t)>& pathOf, bool sync) const;

 private:
  std::vector<FileOutcome> outcomes_;
  int32_t removed_ = 0;
  std::vector<String> failedRemovals_;
};

// The exit code of a run with /summary that ended normally but with failed files.
constexpr int kExitSomeFailed = 3;
