#include "core/ordered_run.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/processors.h"

namespace {

class Runner {
 public:
  explicit Runner(const OrderedWork& items) : items_(items) {}

  // Works items until none is left; the body of every worker thread.
  void Work() {
    for (int64_t index; Claim(index);) {
      items_.work(index);
      std::lock_guard<std::mutex> lock(mutex_);
      if (items_.emit) finished_[static_cast<size_t>(index - firstKept_)] = true;
      ++worked_;
      changed_.notify_all();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    --running_;
    changed_.notify_all();
  }

  // Hands the finished items back in order until every worker has ended.
  void HandBack() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (!stopped_ && !finished_.empty() && finished_.front()) {
        finished_.pop_front();
        const int64_t index = firstKept_++;
        lock.unlock();
        const bool go = items_.emit(index);
        lock.lock();
        ++handedBack_;
        if (!go) ended_ = stopped_ = true;
        changed_.notify_all();
        continue;
      }
      if (running_ == 0) return;
      if (items_.poll && !stopped_) {
        changed_.wait_for(lock, items_.pollInterval);
        lock.unlock();
        items_.poll();
        lock.lock();
      } else {
        changed_.wait(lock);
      }
    }
  }

  void SetRunning(int32_t workers) { running_ = workers; }
  int64_t Worked() const { return worked_; }
  int64_t HandedBack() const { return handedBack_; }

 private:
  // The next item for the calling worker; false when the items have ended.
  bool Claim(int64_t& index) {
    // One take at a time, in order; the state lock is free meanwhile.
    std::lock_guard<std::mutex> taking(takeMutex_);
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (items_.emit)
        changed_.wait(lock, [&] { return ended_ || taken_ - handedBack_ < items_.lookAhead; });
      if (ended_ || taken_ >= items_.count) return End(lock);
      index = taken_;
    }
    const bool exists = !items_.take || items_.take(index);
    std::unique_lock<std::mutex> lock(mutex_);
    if (!exists || ended_) return End(lock);
    ++taken_;
    if (items_.emit) finished_.push_back(false);
    return true;
  }

  bool End(std::unique_lock<std::mutex>&) {
    ended_ = true;
    changed_.notify_all();
    return false;
  }

  const OrderedWork& items_;
  std::mutex takeMutex_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Whether each item from firstKept_ to taken_ - 1 is finished (with emit); an item leaves it
  // as its hand-back begins, and counts as handed back once that has ended.
  std::deque<bool> finished_;
  int64_t firstKept_ = 0;
  int64_t taken_ = 0;
  int64_t handedBack_ = 0;
  int64_t worked_ = 0;
  int32_t running_ = 0;
  bool ended_ = false;    // no item is taken any more
  bool stopped_ = false;  // emit ended the run
};

}  // namespace

int64_t RunOrdered(int32_t jobs, const OrderedWork& items) {
  Runner runner(items);
  if (jobs <= 1 && items.emit) {
    // In turn, on this thread alone.
    int64_t index = 0;
    for (; index < items.count && (!items.take || items.take(index)); ++index) {
      items.work(index);
      if (!items.emit(index)) return index + 1;
    }
    return index;
  }
  int64_t workers = jobs < 1 ? 1 : jobs;
  if (items.count < workers) workers = items.count;
  runner.SetRunning(static_cast<int32_t>(workers));
  // Without emit this thread is one of the workers.
  const int64_t started = items.emit ? workers : workers - 1;
  std::vector<std::thread> threads;
  for (int64_t i = 0; i < started; ++i) threads.emplace_back([&runner] { runner.Work(); });
  if (items.emit) {
    runner.HandBack();
  } else if (workers > 0) {
    runner.Work();
  }
  for (std::thread& thread : threads) thread.join();
  return items.emit ? runner.HandedBack() : runner.Worked();
}

void RunOrdered(int64_t count, int32_t jobs, const std::function<void(int64_t)>& work,
                const std::function<void(int64_t)>& emit) {
  OrderedWork items;
  items.count = count;
  items.work = work;
  items.emit = [&emit](int64_t index) {
    emit(index);
    return true;
  };
  items.lookAhead = 4 * static_cast<int64_t>(jobs < 1 ? 1 : jobs);
  RunOrdered(jobs, items);
}

void RunInGroups(int64_t count, int32_t jobs, int64_t group,
                 const std::function<void(int64_t)>& work) {
  if (group < 1) group = 1;
  OrderedWork groups;
  groups.count = (count + group - 1) / group;
  groups.work = [&](int64_t index) {
    const int64_t first = index * group;
    for (int64_t i = first; i < count && i < first + group; ++i) work(i);
  };
  RunOrdered(jobs, groups);
}

int32_t WorkersForEveryProcessor(int32_t max) {
  const int32_t processors = platform::UsableProcessorCount();
  return processors < 1 ? 1 : processors > max ? max : processors;
}
