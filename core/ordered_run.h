// One worker runner: numbered items worked on several threads at once and handed back on the
// calling thread in their order.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

// The items 0, 1, 2... of a run and what is done with each.
struct OrderedWork {
  // The items are 0 to count - 1, unless take ends them earlier.
  int64_t count = INT64_MAX;
  // Called for 0, 1, 2... in turn, one call at a time, on the thread that will work the item
  // and outside the runner's lock (so it may wait for the item to arrive): false when there is
  // no item `index`, which ends the items. Empty: every item up to count exists.
  std::function<bool(int64_t index)> take;
  // Works the item, on a worker thread, beside the work on other items.
  std::function<void(int64_t index)> work;
  // Hands the item back on the calling thread once its work is done and every item before it
  // has been handed back. False ends the run: no item is taken after it, and the ones already
  // being worked are finished but not handed back. Empty: nothing is handed back, and the
  // calling thread works items beside the others.
  std::function<bool(int64_t index)> emit;
  // Called on the calling thread while it waits for an item to finish, at least every
  // pollInterval and after each wake-up, until the run ends (may be empty; only with emit).
  std::function<void()> poll;
  std::chrono::milliseconds pollInterval{50};
  // With emit, at most this many items are taken past the first one not yet handed back, so
  // that finished items do not pile up behind a slow one.
  int64_t lookAhead = INT64_MAX;
};

// Runs the items on `jobs` threads at once (never more threads than items), which run
// concurrently with the calling thread's hand-backs; jobs <= 1 with emit works and hands back
// each item in turn on the calling thread alone. Returns once every item taken has been worked
// and the threads have ended: the number of items handed back (without emit, worked).
int64_t RunOrdered(int32_t jobs, const OrderedWork& items);

// work(i) for i from 0 to count - 1 on `jobs` threads and emit(i) on the calling thread in
// order, with a look-ahead of four items a thread.
void RunOrdered(int64_t count, int32_t jobs, const std::function<void(int64_t)>& work,
                const std::function<void(int64_t)>& emit);

// The most threads a run may have: /jN and korven-analyze's -jN take at most this many.
constexpr int32_t kMaxJobs = 64;

// work(i) for i from 0 to count - 1 on `jobs` threads, each taking `group` consecutive items at
// a time: for many small items (a file's status, a few small reads), whose turns of the
// runner's lock would otherwise cost more than the items. Nothing is handed back.
void RunInGroups(int64_t count, int32_t jobs, int64_t group,
                 const std::function<void(int64_t)>& work);

// The number of threads of a run on every processor the process may use, from 1 to max.
int32_t WorkersForEveryProcessor(int32_t max);
