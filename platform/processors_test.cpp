#include "platform/processors.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sched.h>
#endif

#include "tests/system_helpers.h"

TEST(UsableProcessorCount, IsTheAffinityMasksCount) {
  SKIP_ON_WINDOWS("a thread's affinity mask narrowed from inside the test");
#if !defined(_WIN32)
  // Linux keeps the mask for each thread: this one is narrowed to each of 1 and 2 of the
  // processors it may run on, as taskset does for a process, and put back.
  cpu_set_t saved;
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  EXPECT_EQ(platform::UsableProcessorCount(), CPU_COUNT(&saved));
  for (int wanted : {1, 2}) {
    if (CPU_COUNT(&saved) < wanted) continue;
    cpu_set_t narrowed;
    CPU_ZERO(&narrowed);
    int added = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && added < wanted; ++cpu) {
      if (!CPU_ISSET(cpu, &saved)) continue;
      CPU_SET(cpu, &narrowed);
      ++added;
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof narrowed, &narrowed), 0);
    EXPECT_EQ(platform::UsableProcessorCount(), wanted);
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
#endif
}
