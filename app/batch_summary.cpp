/*
 * Keeps how every file of a run ended and turns it into the closing text. Outcomes sit in a vector
 * indexed by file, so threads that note different files write different elements, while failed
 * removals are listed by path. Print and AnyFailed read both without a lock and belong after the
 * last worker.
 */
#include "app/batch_summary.h"

#include <atomic>

#include "app/console_writers.h"
#include "core/ordered_run.h"

int32_t BatchSummary::NotePassedOver(int32_t threads,
                                     const std::function<bool(int32_t)>& upToDate) {
  std::atomic<int32_t> passed{0};
  OrderedWork files;
  files.count = static_cast<int64_t>(outcomes_.size());
  // Each file is noted by the one thread that asks for it.
  files.work = [&](int64_t i) {
    if (!upToDate(static_cast<int32_t>(i))) return;
    outcomes_[static_cast<size_t>(i)] = FileOutcome::kPassedOver;
    // Relaxed order is enough, as the count publishes no other data.
    passed.fetch_add(1, std::memory_order_relaxed);
  };
  RunOrdered(threads, files);
  return passed.load();
}

bool BatchSummary::AnyFailed() const {
  if (!failedRemovals_.empty()) return true;
  for (FileOutcome outcome : outcomes_)
    if (outcome == FileOutcome::kFailed) return true;
  return false;
}

void BatchSummary::Print(const std::function<const String&(int32_t)>& pathOf, bool sync) const {
  // Indexed by the enum's value, kNotRun 0 to kMoved 5, so a new outcome needs a larger array.
  int counts[6] = {};
  for (FileOutcome outcome : outcomes_) ++counts[static_cast<int>(outcome)];
  const int converted = counts[static_cast<int>(FileOutcome::kConverted)];
  const int passedOver = counts[static_cast<int>(FileOutcome::kPassedOver)];
  // Two failed conversions and one failed removal give 3, matching the "Failed: " lines below.
  const int failed = counts[static_cast<int>(FileOutcome::kFailed)] +
                     static_cast<int>(failedRemovals_.size());
  if (sync) {
    PrintA("\r\nSummary: %d converted, %d retagged, %d moved, %d removed, %d passed over, %d "
           "failed\r\n",
           converted, counts[static_cast<int>(FileOutcome::kRetagged)],
           counts[static_cast<int>(FileOutcome::kMoved)], removed_, passedOver, failed);
  } else {
    PrintA("\r\nSummary: %d converted, %d passed over, %d failed\r\n", converted, passedOver,
           failed);
  }
  for (size_t file = 0; file < outcomes_.size(); ++file) {
    if (outcomes_[file] == FileOutcome::kFailed)
      WriteListW(u"Failed: ", pathOf(static_cast<int32_t>(file)).TextW(), u"\r\n", nullptr);
  }
  for (const String& mp3 : failedRemovals_) WriteListW(u"Failed: ", mp3.TextW(), u"\r\n", nullptr);
}
