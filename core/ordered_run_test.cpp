/*
 * Checks the ordered runner and its grouped variant by running small jobs whose callbacks record
 * what happened, then comparing the records after the run returns. Work callbacks run on several
 * threads, so they write to atomics or under a mutex, while records made in emit and poll are
 * plain variables of the calling thread. Several tests repeat with one job and with more, since
 * with emit a single job is worked on the calling thread alone.
 */
#include "core/ordered_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

// A pause of a few milliseconds that differs from item to item, so that items finish out of
// their order.
void PauseFor(int64_t index) {
  // Items 0 to 4 pause 0, 2, 4, 1 and 3 ms, then the pattern repeats; item 3 can thus finish
  // before item 2.
  std::this_thread::sleep_for(std::chrono::milliseconds((index * 7) % 5));
}

}  // namespace

TEST(RunOrdered, HandsEveryItemBackOnceInOrderOnTheCallingThread) {
  for (int32_t jobs : {1, 2, 5, 16}) {
    SCOPED_TRACE(jobs);
    constexpr int64_t kCount = 60;
    std::vector<std::atomic<int>> worked(kCount);
    std::vector<int64_t> handedBack;
    const std::thread::id caller = std::this_thread::get_id();
    bool allOnCaller = true;
    RunOrdered(
        kCount, jobs,
        [&](int64_t i) {
          PauseFor(i);
          ++worked[static_cast<size_t>(i)];
        },
        [&](int64_t i) {
          // Its work is done before it is handed back.
          EXPECT_EQ(worked[static_cast<size_t>(i)].load(), 1);
          allOnCaller = allOnCaller && std::this_thread::get_id() == caller;
          handedBack.push_back(i);
        });
    // Stops the test on a wrong size, because the loop below indexes handedBack up to kCount - 1.
    ASSERT_EQ(handedBack.size(), static_cast<size_t>(kCount));
    for (int64_t i = 0; i < kCount; ++i) EXPECT_EQ(handedBack[static_cast<size_t>(i)], i);
    for (auto& count : worked) EXPECT_EQ(count.load(), 1);
    EXPECT_TRUE(allOnCaller);
  }
}

TEST(RunOrdered, TakesNoMoreThanTheLookAheadPastASlowItem) {
  std::atomic<int64_t> handedBack{0};
  std::atomic<int64_t> furthest{0};
  OrderedWork items;
  items.count = 40;
  items.lookAhead = 3;
  items.take = [&](int64_t i) {
    // emit raises handedBack before it returns, so room opened by a hand-back is already counted
    // here. With item 0 outstanding, items 0, 1 and 2 give 0, 1 and 2.
    const int64_t ahead = i - handedBack.load();
    EXPECT_LT(ahead, 3) << "item " << i;
    // The separate load and store lose no update because take is called one call at a time.
    if (ahead > furthest.load()) furthest = ahead;
    return true;
  };
  // Item 0 is slow: it ends only once the others have run out of room, and a moment later.
  items.work = [&](int64_t i) {
    if (i != 0) return;
    while (furthest.load() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Leaves time for a wrongly taken item 3 to reach take and fail the check there while item 0
    // is still outstanding.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  };
  items.emit = [&](int64_t) {
    ++handedBack;
    return true;
  };
  EXPECT_EQ(RunOrdered(8, items), 40);
  EXPECT_EQ(furthest.load(), 2);
}

TEST(RunOrdered, TakeEndsTheItemsOfAnUnknownCount) {
  for (int32_t jobs : {1, 4}) {
    SCOPED_TRACE(jobs);
    std::vector<int64_t> takes;  // one call at a time
    OrderedWork items;
    items.take = [&](int64_t i) {
      takes.push_back(i);
      return i < 10;
    };
    items.work = PauseFor;
    int64_t next = 0;
    // An item out of order returns false and ends the run, so the count of 10 below also checks
    // the order.
    items.emit = [&](int64_t i) { return i == next++; };
    EXPECT_EQ(RunOrdered(jobs, items), 10);
    // Asked in order, and never past the first item that does not exist.
    ASSERT_EQ(takes.size(), 11u);
    for (size_t i = 0; i < takes.size(); ++i) EXPECT_EQ(takes[i], static_cast<int64_t>(i));
  }
}

TEST(RunOrdered, EmitReturningFalseEndsTheRun) {
  for (int32_t jobs : {1, 3}) {
    SCOPED_TRACE(jobs);
    std::atomic<int64_t> worked{0};
    std::vector<int64_t> handedBack;
    OrderedWork items;
    items.count = 1000;
    items.lookAhead = 4;
    items.work = [&](int64_t i) {
      PauseFor(i);
      ++worked;
    };
    items.emit = [&](int64_t i) {
      handedBack.push_back(i);
      return i != 5;
    };
    // Item 5 counts as handed back although its emit returned false, hence 6.
    EXPECT_EQ(RunOrdered(jobs, items), 6);
    EXPECT_EQ(handedBack, (std::vector<int64_t>{0, 1, 2, 3, 4, 5}));
    // Only the items within the look-ahead of the last one handed back were worked.
    EXPECT_LE(worked.load(), 6 + 4);
  }
}

TEST(RunOrdered, WithoutEmitTheCallingThreadWorksBesideTheOthers) {
  for (int32_t jobs : {1, 3}) {
    SCOPED_TRACE(jobs);
    std::mutex mutex;
    std::set<std::thread::id> threads;
    std::vector<int> worked(50);
    OrderedWork items;
    items.count = 50;
    items.work = [&](int64_t i) {
      PauseFor(i);
      // Locked after the pause, so that the items still overlap; the lock guards both the set and
      // the plain counters.
      std::lock_guard<std::mutex> lock(mutex);
      threads.insert(std::this_thread::get_id());
      ++worked[static_cast<size_t>(i)];
    };
    EXPECT_EQ(RunOrdered(jobs, items), 50);
    for (int count : worked) EXPECT_EQ(count, 1);
    // An upper bound, since a thread may find no item left to work.
    EXPECT_LE(threads.size(), static_cast<size_t>(jobs));
    if (jobs == 1) {
      EXPECT_EQ(*threads.begin(), std::this_thread::get_id());
    }
  }
}

TEST(RunOrdered, PollsTheCallingThreadWhileAnItemRuns) {
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<bool> running{true};
  int polls = 0;
  OrderedWork items;
  items.count = 1;
  items.pollInterval = std::chrono::milliseconds(5);
  // The item ends only once the calling thread has been polled a few times.
  items.work = [&](int64_t) {
    while (running.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  items.emit = [](int64_t) { return true; };
  items.poll = [&] {
    EXPECT_EQ(std::this_thread::get_id(), caller);
    if (++polls == 3) running = false;
  };
  // Two jobs are needed: with one, the item would run on the calling thread and wait forever for
  // polls from that same thread.
  EXPECT_EQ(RunOrdered(2, items), 1);
  EXPECT_GE(polls, 3);
}

TEST(RunOrdered, RunsNoThreadForNoItems) {
  int calls = 0;
  RunOrdered(0, 8, [&](int64_t) { ++calls; }, [&](int64_t) { ++calls; });
  EXPECT_EQ(calls, 0);
}

TEST(RunOrdered, InGroupsWorksEveryItemOnce) {
  struct Row {
    int64_t count, group;
    int32_t jobs;
  };
  // The rows cover no items, fewer items than a group, a short last group (100 = 3 * 32 + 4),
  // whole groups (96 = 3 * 32), a group size of 0, and a single job.
  for (const Row& row : {Row{0, 32, 4}, Row{1, 32, 4}, Row{100, 32, 4}, Row{96, 32, 3},
                         Row{7, 0, 2}, Row{50, 8, 1}}) {
    SCOPED_TRACE(testing::Message() << row.count << " " << row.group << " " << row.jobs);
    std::vector<std::atomic<int>> worked(static_cast<size_t>(row.count));
    RunInGroups(row.count, row.jobs, row.group,
                [&](int64_t i) { worked[static_cast<size_t>(i)].fetch_add(1); });
    for (const std::atomic<int>& times : worked) EXPECT_EQ(times.load(), 1);
  }
}
