#include "platform/same_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/temp_dir.h"

TEST(SameFile, FollowsLinksAndSpellings) {
  ScopedTempDir dir;
  std::string a = dir.Write("a.wav", "RIFF");
  std::string b = dir.Write("b.wav", "RIFF");
  ASSERT_EQ(0, link(a.c_str(), dir.File("hard.mp3").c_str()));
  ASSERT_EQ(0, symlink(a.c_str(), dir.File("soft.mp3").c_str()));
  EXPECT_TRUE(IsSameFile(a.c_str(), a.c_str()));
  EXPECT_TRUE(IsSameFile(a.c_str(), (dir.path().string() + "/./a.wav").c_str()));
  EXPECT_TRUE(IsSameFile(a.c_str(), dir.File("hard.mp3").c_str()));
  EXPECT_TRUE(IsSameFile(a.c_str(), dir.File("soft.mp3").c_str()));
  EXPECT_FALSE(IsSameFile(a.c_str(), b.c_str()));
  EXPECT_FALSE(IsSameFile(a.c_str(), dir.File("missing.mp3").c_str()));
  EXPECT_FALSE(IsSameFile(dir.File("missing.mp3").c_str(), dir.File("missing.mp3").c_str()));
}
