/*
 * Works out where the MP3s of a library run go, which sources can be passed over, and how the run
 * ended. EarlyUpdateChecks answers the update question during the walk: offers gather in groups,
 * move under the mutex into a queue, and are answered by index. Finish has to come before Answers,
 * which reads the queue without the lock. BatchSummary keeps one outcome per file index, so
 * threads working on different files share no element.
 */
#include "app/library_mode.h"

#include <atomic>

#include "app/console.h"
#include "core/ordered_run.h"
#include "encoder/encoder_engine.h"
#include "files/file_ops.h"
#include "files/path.h"
#include "files/source_list.h"

String TargetFolderOf(const String& target) {
  if (target.IsEmpty()) return String();
  String folder = target;
  MakeAbsolute(folder, CurrentFolder());
  const char16_t separator = SeparatorOf(kNativePathStyle);
  if (!folder.EndsWithW(&separator, 1) && !FolderExists(folder)) return String();
  NormalizeDots(folder);
  // One final separator goes, unless it is the root.
  if (folder.CountW() > 1) folder.RemoveLastCharW(separator);
  return folder;
}

String MirroredTargetPath(const String& sourcePath, const String& searchFolder,
                          const String& targetFolder) {
  String below = RelativeSourcePath(sourcePath, searchFolder);
  ChangeExtension(below, u"mp3");
  return JoinPathW(targetFolder, below);
}

bool MakeTargetFolders(const String& sourcePath, const String& targetPath) {
  if (CreateFolders(ParentFolder(targetPath))) return true;
  WriteLineW(sourcePath.TextW());
  PrintA("Failed, code %d: %s\r\n", static_cast<int>(EncodeError::kCreateTarget),
         EncoderEngine::ErrorName(EncodeError::kCreateTarget));
  return false;
}

bool IsUpToDate(const String& sourcePath, const String& targetPath) {
  int64_t sourceTime = 0, targetTime = 0;
  // Equal times count as up to date. If either time can't be read, as with a missing MP3, the
  // answer is false and the source is not passed over.
  return FileWriteTime(targetPath, targetTime) && FileWriteTime(sourcePath, sourceTime) &&
         targetTime >= sourceTime;
}

EarlyUpdateChecks::EarlyUpdateChecks(int32_t workers, Question upToDate)
    : upToDate_(std::move(upToDate)) {
  // Started in the body, once the members that Run uses have been constructed.
  if (workers > 0) workers_ = std::thread([this, workers] { Run(workers); });
}

EarlyUpdateChecks::~EarlyUpdateChecks() {
  // Joins the thread if no one has called Finish yet; destroying a joinable std::thread would end
  // the process.
  Finish();
}

void EarlyUpdateChecks::Run(int32_t workers) {
  // The number of checks is unknown while the walk goes on, so no count is set and Take tells when
  // none is left.
  OrderedWork checks;
  checks.take = [this](int64_t index) { return Take(index); };
  checks.work = [this](int64_t index) { Answer(index); };
  RunOrdered(workers, checks);
}

void EarlyUpdateChecks::Offer(const String& path, const String& searchFolder) {
  // Only the latest folder is compared, so consecutive sources from one folder share a single
  // stored copy.
  if (folders_.empty() || !(folders_.back() == searchFolder)) folders_.push_back(searchFolder);
  pending_.push_back(Check{path, &folders_.back()});
  // In groups: a turn of the lock and a wake-up for every file would slow the walk down.
  constexpr size_t kGroup = 64;
  // Of 130 offers, two groups of 64 go at once and the last 2 wait for Finish.
  if (pending_.size() >= kGroup) Hand();
}

// pending_ is used without the lock, so Offer and Finish must be called on the same thread.
void EarlyUpdateChecks::Hand() {
  if (pending_.empty()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Check& check : pending_) checks_.push_back(std::move(check));
  }
  pending_.clear();
  // Wakes all, since each waiter wants its own index and a single wake-up could reach one whose
  // check is not there yet.
  wake_.notify_all();
}

bool EarlyUpdateChecks::Take(int64_t index) {
  std::unique_lock<std::mutex> lock(mutex_);
  wake_.wait(lock, [&] { return index < static_cast<int64_t>(checks_.size()) || closing_; });
  // Closing drops nothing already handed over: with 3 checks, index 2 still gets true and index 3
  // false.
  return index < static_cast<int64_t>(checks_.size());
}

void EarlyUpdateChecks::Answer(int64_t index) {
  Check* check;
  {
    // The queue grows meanwhile; its elements stay in place.
    std::lock_guard<std::mutex> lock(mutex_);
    // Indexing reads the deque's own bookkeeping, which push_back in Hand changes, hence the lock.
    // The question itself runs outside it, so that workers don't hold each other up.
    check = &checks_[static_cast<size_t>(index)];
  }
  // Each check is written by the one thread that took it; Answers reads them after Finish.
  check->upToDate = upToDate_(check->path, *check->searchFolder);
}

void EarlyUpdateChecks::Finish() {
  // The last group goes in before closing_ is set; otherwise a worker could find the queue closed
  // and leave without it.
  Hand();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A second call, such as the destructor's after an explicit Finish, ends here.
    if (closing_) return;
    closing_ = true;
  }
  wake_.notify_all();
  if (workers_.joinable()) {
    workers_.join();
  } else {
    // closing_ is already set, so Take returns false at the end of the queue instead of waiting
    // for checks that only this thread could add.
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
    // at stays put for a file without a check, so later files still match: checks a, b, c against
    // files a, x, c leave only x at -1.
    if (found == checks_.size()) continue;
    at = found + 1;
    // The same path found from another folder would have another target, so its answer is not
    // used.
    if (*checks_[found].searchFolder == folders.GetAt(i))
      answers[static_cast<size_t>(i)] = checks_[found].upToDate ? 1 : 0;
  }
  return answers;
}

void AppendPassedOver(String& text, const String& sourcePath) {
  text.AppendListW(u"Passed over, its MP3 is up to date: ", sourcePath.TextW(), u"\r\n");
}

int32_t BatchSummary::NotePassedOver(int32_t threads,
                                     const std::function<bool(int32_t)>& upToDate) {
  std::atomic<int32_t> passed{0};
  OrderedWork files;
  files.count = static_cast<int64_t>(outcomes_.size());
  // Each file is noted by the one thread that asks for it.
  files.work = [&](int64_t i) {
    if (!upToDate(static_cast<int32_t>(i))) return;
    outcomes_[static_cast<size_t>(i)] = FileOutcome::kPassedOver;
    // Relaxed order is enough for a bare count; the load below relies on RunOrdered returning only
    // after the work has ended.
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
    // Files still at kNotRun enter none of the three counts, so after a stopped run the sum is
    // below the number of files.
    converted += outcome == FileOutcome::kConverted;
    passedOver += outcome == FileOutcome::kPassedOver;
    failed += outcome == FileOutcome::kFailed;
  }
  PrintA("\r\nSummary: %d converted, %d passed over, %d failed\r\n", converted, passedOver, failed);
  size_t file = 0;
  for (const String& path : paths) {
    // The index advances with each path, failed or not, to keep paths and outcomes in step; the
    // size test comes first to guard the read.
    if (file < outcomes_.size() && outcomes_[file++] == FileOutcome::kFailed)
      WriteListW(u"Failed: ", path.TextW(), u"\r\n", nullptr);
  }
}
