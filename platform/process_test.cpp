#include "platform/process.h"
#include "platform/partial_output.h"

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/console.h"
#include "tests/system_helpers.h"
#include "tests/temp_dir.h"

// A second stop signal ends the process at once; the file it was writing must not survive. A
// closed output (SIGPIPE) keeps failing writes, so it never counts as a second request.
TEST(PartialOutputFile, SecondStopSignalDeletesIt) {
  SKIP_ON_WINDOWS(kSignals);
#if !defined(_WIN32)
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
    SCOPED_TRACE(sig);
    ScopedTempDir dir;
    std::string partial = dir.Write("partial.mp3", "half a frame");
    std::string second = dir.Write("partial.wav", "half a block");
    std::string other = dir.Write("other.mp3", "kept");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      if (!platform::InstallStopSignals()) _exit(2);
      platform::AddPartialOutputFile(partial.c_str());
      platform::AddPartialOutputFile(second.c_str());
      raise(sig);  // the first one only asks to stop
      if (!platform::StopRequested()) _exit(3);
      raise(sig);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (sig == SIGPIPE) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      EXPECT_TRUE(std::filesystem::exists(partial));
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
      EXPECT_FALSE(std::filesystem::exists(partial));
      EXPECT_FALSE(std::filesystem::exists(second));
    }
    EXPECT_TRUE(std::filesystem::exists(other));
  }
#endif
}

// A parent that ignores SIGHUP (nohup) or SIGINT (a background job) keeps it ignored.
TEST(StopSignals, SignalsIgnoredAtStartStayIgnored) {
  SKIP_ON_WINDOWS(kSignals);
#if !defined(_WIN32)
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGHUP, SIG_IGN);
    signal(SIGINT, SIG_IGN);
    if (!platform::InstallStopSignals()) _exit(2);
    raise(SIGHUP);
    raise(SIGINT);
    _exit(platform::StopRequested() ? 3 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
#endif
}

TEST(PartialOutputFile, ForgottenFilesAreLeftAloneAndSlotsAreReused) {
  ScopedTempDir dir;
  std::string done = dir.Write("done.mp3", "finished");
  std::string partial = dir.Write("partial.mp3", "half");
  const int before = platform::PartialOutputFileCount();
  // Taken and given back many times: a leak would show in the count.
  for (int round = 0; round < 100; ++round) {
    platform::PartialOutputFile held(done.c_str());
  }
  EXPECT_EQ(platform::PartialOutputFileCount(), before);
  // Far more files at once than one worker per core writes: every one is registered.
  std::vector<int> slots(300);
  for (int& slot : slots) ASSERT_GE(slot = platform::AddPartialOutputFile(done.c_str()), 0);
  EXPECT_EQ(platform::PartialOutputFileCount(), before + 300);
  {
    platform::PartialOutputFile held(partial.c_str());
    for (int slot : slots) platform::RemovePartialOutputSlot(slot);
    // A registration handed on stays registered.
    platform::PartialOutputFile moved(std::move(held));
    EXPECT_EQ(platform::PartialOutputFileCount(), before + 1);
    platform::RemovePartialOutputFiles();
  }
  EXPECT_EQ(platform::PartialOutputFileCount(), before);
  EXPECT_TRUE(std::filesystem::exists(done));
  EXPECT_FALSE(std::filesystem::exists(partial));
}
