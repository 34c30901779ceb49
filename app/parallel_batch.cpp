#include "app/parallel_batch.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/console_progress.h"
#include "app/console_writers.h"
#include "core/ordered_run.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/stop_request.h"

namespace {

// Files from this index on must stop: 0 after a stop request, one past a file that ended the
// process with a fatal message, otherwise past the end.
std::atomic<int32_t> firstStopped{INT32_MAX};

// Whether the line shows a percentage; used by the main thread only.
bool percentShown = false;

struct FileState {
  explicit FileState(int32_t index) : progress(index, firstStopped) {}
  ConsoleRecording lines;
  FileProgress progress;
  FileResult result;
  bool started = false;
  bool finished = false;
};

// The files' states and what the workers and the printing share, under one lock.
class Batch {
 public:
  // The plan names each file's target once, and no two the same: files never wait for each
  // other.
  explicit Batch(const BatchPlan& plan) : weights_(plan.files.size()) {
    const int32_t count = static_cast<int32_t>(plan.files.size());
    // A deque keeps each file's state in place while it grows.
    for (int32_t i = 0; i < count; ++i) files_.emplace_back(i);
    for (int32_t i = 0; i < count; ++i) {
      // An empty or unmeasurable file still counts for a little; one passed over for nothing.
      const PlannedFile& file = plan.files[static_cast<size_t>(i)];
      const int64_t size = file.action == PlannedAction::kConvert ? file.size : 0;
      weights_[i] = static_cast<double>(size > 0 ? size : 1);
      totalWeight_ += weights_[i];
    }
  }

  // False when the batch stopped the file before it started: it prints nothing.
  bool Start(int32_t index) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (index >= firstStopped.load()) return false;
    files_[index].started = true;
    return true;
  }

  void Finish(int32_t index, FileResult result) {
    std::lock_guard<std::mutex> lock(mutex_);
    FileState& file = files_[index];
    file.result = std::move(result);
    file.finished = true;
    if (file.started) file.progress.Finish();
    if (file.result.end == FileEnd::kFatal) StopFrom(index + 1);
    changed_.notify_all();
  }

  static void StopFrom(int32_t index) {
    int32_t current = firstStopped.load();
    while (index < current && !firstStopped.compare_exchange_weak(current, index)) {
    }
  }

  // The batch's percentage: each file's part done, weighted by its size among all the
  // batch's sources, so that a file starting adds no work the count did not hold. -1 until
  // the first file has reported. Called by the main thread only.
  int64_t Percent() {
    double done = 0;
    bool reported = false;
    for (int32_t i = 0; i < Count(); ++i) {
      const FileProgress& progress = files_[i].progress;
      if (progress.known() > 0 || progress.Fraction() > 0) reported = true;
      done += weights_[i] * progress.Fraction();
    }
    if (!reported) return -1;
    int64_t percent = static_cast<int64_t>(done * 100 / totalWeight_);
    // Rounding aside, the parts only grow; the guard keeps the line from ever stepping back.
    if (percent < lastPercent_) percent = lastPercent_;
    lastPercent_ = percent > 100 ? 100 : percent;
    return lastPercent_;
  }

  int32_t Count() const { return static_cast<int32_t>(files_.size()); }
  FileState& File(int32_t index) { return files_[index]; }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<FileState> files_;
  std::vector<double> weights_;  // each file's share of the batch's work
  double totalWeight_ = 0;
  int64_t lastPercent_ = 0;
};

// Converts one file on a worker thread, recording its console lines.
void Convert(Batch& batch, int32_t index,
             const std::function<FileResult(int32_t, ConversionProgress&)>& convert) {
  FileState& file = batch.File(index);
  FileResult result;
  if (batch.Start(index)) {
    ConsoleCapture capture(file.lines);
    result = convert(index, file.progress);
  }
  batch.Finish(index, std::move(result));
}

// Prints the block of a finished file, whose earlier files have all printed, after an empty
// line when a block came before it, and notes a stopped file in exitCode. False for a file
// that ends the process.
bool PrintFinished(FileState& file, bool& printedBefore, int& exitCode) {
  if (!file.started) return true;
  if (!file.lines.IsEmpty()) {
    // Spaces wipe the percentage, so that it does not stay on the empty line between blocks.
    if (percentShown) WriteA("    \r");
    percentShown = false;
    if (printedBefore) WriteW(u"\r\n");
    printedBefore = true;
    file.lines.Replay();
  }
  if (file.result.end == FileEnd::kStopped) exitCode = -2;
  return file.result.end != FileEnd::kFatal;
}

}  // namespace

void FileProgress::BeginPass(int64_t framesBefore, int64_t unitsPerFrame, int32_t passesLeft) {
  base_ = framesBefore;
  unitsPerFrame_ = unitsPerFrame > 0 ? unitsPerFrame : 1;
  passesLeft_ = passesLeft;
  done_.store(framesBefore, std::memory_order_relaxed);
}

bool FileProgress::Report(int64_t done, int64_t total) {
  const int64_t frames = total / unitsPerFrame_;
  known_.store(base_ + frames * passesLeft_, std::memory_order_relaxed);
  done_.store(base_ + done / unitsPerFrame_, std::memory_order_relaxed);
  return StoppedByBatch();
}

bool FileProgress::StoppedByBatch() {
  return index_ >= firstStopped_.load(std::memory_order_relaxed) || platform::StopRequested();
}

void FileProgress::Finish() {
  done_.store(known_.load(std::memory_order_relaxed), std::memory_order_relaxed);
  finished_.store(true, std::memory_order_relaxed);
}

double FileProgress::Fraction() const {
  if (finished_.load(std::memory_order_relaxed)) return 1;
  const int64_t known = known_.load(std::memory_order_relaxed);
  const int64_t done = done_.load(std::memory_order_relaxed);
  if (known <= 0 || done <= 0) return 0;
  return done >= known ? 1 : static_cast<double>(done) / static_cast<double>(known);
}

int RunFilesInParallel(const BatchPlan& plan, int32_t jobs,
                       const std::function<FileResult(int32_t, ConversionProgress&)>& convert,
                       bool& printedBefore, String& fatalMessage) {
  firstStopped.store(INT32_MAX);
  percentShown = false;
  Batch batch(plan);
  const int32_t count = static_cast<int32_t>(plan.files.size());
  int exitCode = 0;
  int32_t fatalFile = -1;
  ProgressThrottle throttle;
  // Escape is read on this thread, between the workers' chunks, and not echoed.
  platform::ConsoleKeyMode keys(platform::StdInputHandle());
  OrderedWork files;
  files.count = count;
  // A file stopped before it started is never taken: it prints nothing.
  files.take = [](int64_t i) { return i < firstStopped.load(); };
  files.work = [&](int64_t i) { Convert(batch, static_cast<int32_t>(i), convert); };
  files.emit = [&](int64_t i) {
    if (PrintFinished(batch.File(static_cast<int32_t>(i)), printedBefore, exitCode))
      return true;
    fatalFile = static_cast<int32_t>(i);
    return false;
  };
  files.poll = [&] {
    if (firstStopped.load() == 0) return;
    const int64_t percent = batch.Percent();
    if (throttle.Due(platform::TickCount()) && percent >= 0) {
      PrintA("%I64d%%\r", percent);
      percentShown = true;
    }
    // Escape stops the workers as a stop signal does, in every phase.
    if (ReadKey() == kKeyEscape) platform::RequestStop();
    if (platform::StopRequested()) Batch::StopFrom(0);
  };
  // A recording is small: no look-ahead bound, so a long file early in the list does not keep
  // the workers from the files after it.
  RunOrdered(jobs, files);
  if (fatalFile >= 0) {
    fatalMessage.MoveFrom(batch.File(fatalFile).result.fatalMessage);
    return exitCode;
  }
  // After a stop, the files that ran printed in list order; the ones never started print
  // nothing.
  if (firstStopped.load() == 0) exitCode = -2;
  return exitCode;
}
