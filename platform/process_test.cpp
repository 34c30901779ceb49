#include "platform/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/console.h"
#include "tests/temp_dir.h"

// A second stop signal ends the process at once; the file it was writing must not survive.
TEST(PartialOutputFile, SecondStopSignalDeletesIt) {
  for (int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    ScopedTempDir dir;
    std::string partial = dir.Write("partial.mp3", "half a frame");
    std::string other = dir.Write("other.mp3", "kept");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      InstallStopSignals();
      SetPartialOutputFile(partial.c_str());
      raise(sig);  // the first one only asks to stop
      raise(sig);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_FALSE(std::filesystem::exists(partial));
    EXPECT_TRUE(std::filesystem::exists(other));
  }
}

TEST(PartialOutputFile, ForgottenFileIsLeftAlone) {
  ScopedTempDir dir;
  std::string done = dir.Write("done.mp3", "finished");
  SetPartialOutputFile(done.c_str());
  SetPartialOutputFile(nullptr);
  RemovePartialOutputFile();
  EXPECT_TRUE(std::filesystem::exists(done));
}
