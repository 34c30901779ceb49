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
    passed.fetch_add(1, std::memory_order_relaxed);
  };
  RunOrdered(threads, files);
  return passed.load();
}

bool BatchSummary::AnyFailed() const {
  for (FileOutcome outcome : outcomes_)
    if (outcome == FileOutcome::kFailed) return true;
  return false;
}

void BatchSummary::Print(const Vector<String>& paths) const {
  int converted = 0, passedOver = 0, failed = 0;
  for (FileOutcome outcome : outcomes_) {
    converted += outcome == FileOutcome::kConverted;
    passedOver += outcome == FileOutcome::kPassedOver;
    failed += outcome == FileOutcome::kFailed;
  }
  PrintA("\r\nSummary: %d converted, %d passed over, %d failed\r\n", converted, passedOver, failed);
  size_t file = 0;
  for (const String& path : paths) {
    if (file < outcomes_.size() && outcomes_[file++] == FileOutcome::kFailed)
      WriteListW(u"Failed: ", path.TextW(), u"\r\n", nullptr);
  }
}
