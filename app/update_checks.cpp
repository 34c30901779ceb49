#include "app/update_checks.h"

#include "core/ordered_run.h"
#include "files/file_ops.h"

bool IsUpToDate(const String& sourcePath, const String& targetPath) {
  int64_t sourceTime = 0, targetTime = 0;
  return FileWriteTime(targetPath, targetTime) && FileWriteTime(sourcePath, sourceTime) &&
         targetTime >= sourceTime;
}

EarlyUpdateChecks::EarlyUpdateChecks(int32_t workers, Question upToDate)
    : upToDate_(std::move(upToDate)) {
  if (workers > 0) workers_ = std::thread([this, workers] { Run(workers); });
}

EarlyUpdateChecks::~EarlyUpdateChecks() {
  Finish();
}

void EarlyUpdateChecks::Run(int32_t workers) {
  OrderedWork checks;
  checks.take = [this](int64_t index) { return Take(index); };
  checks.work = [this](int64_t index) { Answer(index); };
  RunOrdered(workers, checks);
}

void EarlyUpdateChecks::Offer(const String& path, const String& searchFolder) {
  if (folders_.empty() || !(folders_.back() == searchFolder)) folders_.push_back(searchFolder);
  pending_.push_back(Check{path, &folders_.back()});
  // In groups: a turn of the lock and a wake-up for every file would slow the walk down.
  constexpr size_t kGroup = 64;
  if (pending_.size() >= kGroup) Hand();
}

void EarlyUpdateChecks::Hand() {
  if (pending_.empty()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Check& check : pending_) checks_.push_back(std::move(check));
  }
  pending_.clear();
  wake_.notify_all();
}

bool EarlyUpdateChecks::Take(int64_t index) {
  std::unique_lock<std::mutex> lock(mutex_);
  wake_.wait(lock, [&] { return index < static_cast<int64_t>(checks_.size()) || closing_; });
  return index < static_cast<int64_t>(checks_.size());
}

void EarlyUpdateChecks::Answer(int64_t index) {
  Check* check;
  {
    // The queue grows meanwhile; its elements stay in place.
    std::lock_guard<std::mutex> lock(mutex_);
    check = &checks_[static_cast<size_t>(index)];
  }
  // Each check is written by the one thread that took it; Answers reads them after Finish.
  check->upToDate = upToDate_(check->path, *check->searchFolder);
}

void EarlyUpdateChecks::Finish() {
  Hand();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closing_) return;
    closing_ = true;
  }
  wake_.notify_all();
  if (workers_.joinable()) {
    workers_.join();
  } else {
    Run(1);
  }
}

std::vector<int8_t> EarlyUpdateChecks::Answers(const Vector<String>& files,
                                               const Vector<String>& folders) const {
  std::vector<int8_t> answers(static_cast<size_t>(files.count), -1);
  // The files are the checks in order with some left out (named twice, other shares, sharing
  // a target): one pass matches them up.
  size_t at = 0;
  for (int32_t i = 0; i < files.count; ++i) {
    size_t found = at;
    while (found < checks_.size() && !(checks_[found].path == files.GetAt(i))) ++found;
    if (found == checks_.size()) continue;
    at = found + 1;
    if (*checks_[found].searchFolder == folders.GetAt(i))
      answers[static_cast<size_t>(i)] = checks_[found].upToDate ? 1 : 0;
  }
  return answers;
}

void AppendPassedOver(String& text, const String& sourcePath) {
  text.AppendListW(u"Passed over, its MP3 is up to date: ", sourcePath.TextW(), u"\r\n");
}
