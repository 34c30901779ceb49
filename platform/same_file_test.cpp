/*
 * Checks that one file reached by the same text, a dot folder, a hard link or a symbolic link
 * counts as the same, and that separate or missing files do not.
 */
#include "platform/same_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/system_helpers.h"
#include "tests/temp_dir.h"

TEST(SameFile, FollowsLinksAndSpellings) {
  SKIP_ON_WINDOWS(kSymbolicLinks);
  ScopedTempDir dir;
  std::string a = dir.Write("a.wav", "RIFF");
  // The content equals that of a.wav, so comparing contents instead of identity would fail the
  // test.
  std::string b = dir.Write("b.wav", "RIFF");
  std::filesystem::create_hard_link(a, dir.File("hard.mp3"));
  std::filesystem::create_symlink(a, dir.File("soft.mp3"));
  EXPECT_TRUE(platform::IsSameFile(a.c_str(), a.c_str()));
  EXPECT_TRUE(platform::IsSameFile(a.c_str(), (dir.path().string() + "/./a.wav").c_str()));
  EXPECT_TRUE(platform::IsSameFile(a.c_str(), dir.File("hard.mp3").c_str()));
  EXPECT_TRUE(platform::IsSameFile(a.c_str(), dir.File("soft.mp3").c_str()));
  EXPECT_FALSE(platform::IsSameFile(a.c_str(), b.c_str()));
  EXPECT_FALSE(platform::IsSameFile(a.c_str(), dir.File("missing.mp3").c_str()));
  // Equal texts are not enough: a path that cannot be examined gives false.
  EXPECT_FALSE(
      platform::IsSameFile(dir.File("missing.mp3").c_str(), dir.File("missing.mp3").c_str()));
}
