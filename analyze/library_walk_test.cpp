// The folder walk of korven-analyze: depth without a descriptor per level or a whole path,
// links followed but not back up, and folders that cannot be walked as entries of their own.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "analyze/analyze_run.h"
#include "analyze/library_walk.h"
#include "platform/file.h"
#include "tests/system_helpers.h"
#include "tests/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Every entry of the walk: the path, and " ! error" for a folder it could not walk.
std::vector<std::string> Walk(const std::vector<std::string>& arguments) {
  LibraryWalk walk(arguments);
  std::vector<std::string> entries;
  for (std::string path, error; walk.next(path, error);) {
    entries.push_back(error.empty() ? path : path + " ! " + error);
  }
  return entries;
}

TEST(LibraryWalk, GoesAThousandLevelsDeepOnAFewDescriptors) {
  SKIP_ON_WINDOWS(kLinuxPaths);
#if !defined(_WIN32)
  ScopedTempDir dir;
  std::string deep = dir.File("lib");
  std::vector<std::string> expected;
  // Each level made from the one above.
  ASSERT_TRUE(fs::create_directory(deep));
  ASSERT_EQ(chdir(deep.c_str()), 0);
  for (int level = 0; level < 1000; ++level) {
    deep += "/d";
    ASSERT_TRUE(fs::create_directory("d"));
    ASSERT_EQ(chdir("d"), 0);
    if (level % 250 == 0 || level == 999) {
      std::ofstream("x.mp3") << "x";
      expected.push_back(deep + "/x.mp3");
    }
  }
  ASSERT_EQ(chdir(KORVEN_BIN_DIR), 0);
  // A subfolder's files come at its place: "d" sorts before "x.mp3", so the deepest first.
  std::reverse(expected.begin(), expected.end());
  // Far fewer descriptors than levels.
  rlimit before;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
  rlimit few = before;
  few.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
  const std::vector<std::string> entries = Walk({dir.File("lib")});
  setrlimit(RLIMIT_NOFILE, &before);
  EXPECT_EQ(entries, expected);
#endif
}

TEST(LibraryWalk, FollowsLinksButNotBackUp) {
  SKIP_ON_WINDOWS(kSymbolicLinks);
#if !defined(_WIN32)
  ScopedTempDir dir;
  fs::create_directories(dir.path() / "lib/a");
  fs::create_directories(dir.path() / "other");
  dir.Write("lib/a/1.mp3", "x");
  dir.Write("other/2.mp3", "x");
  fs::create_directory_symlink("..", dir.path() / "lib/a/up");
  fs::create_directory_symlink(dir.path() / "other", dir.path() / "lib/b");
  const std::string lib = dir.File("lib");
  EXPECT_EQ(Walk({lib}), (std::vector<std::string>{
                             lib + "/a/1.mp3",
                             lib + "/a/up ! A link leads back to a folder above it.",
                             lib + "/b/2.mp3"}));
#endif
}

// Names are joined with the system's separator, and an argument written with "/" takes it too.
TEST(LibraryWalk, JoinsNamesWithTheSystemSeparator) {
  ScopedTempDir dir;
  fs::create_directories(dir.path() / "lib" / "a");
  dir.Write("lib/a/1.mp3", "x");
  dir.Write("lib/b.txt", "x");
  std::string expected = dir.File("lib") + "/a/1.mp3";
  std::replace(expected.begin(), expected.end(), '/', platform::kPathSeparator);
  EXPECT_EQ(Walk({dir.File("lib") + "/"}), std::vector<std::string>{expected});
}

// A path past the system's limit is walked, and its file is an unreadable entry: named, not
// passed over.
TEST(LibraryWalk, PathsPastTheLimitAreNamed) {
  SKIP_ON_WINDOWS(kLinuxPaths);
#if !defined(_WIN32)
  ScopedTempDir dir;
  const std::string name(200, 'n');
  fs::path deep = dir.path() / "lib";
  fs::create_directories(deep);
  // Each level made from the one above, as a path this long cannot be made at once.
  std::string made = "lib";
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  for (int level = 0; level < 25; ++level) {
    ASSERT_EQ(chdir(made.c_str()), 0);
    ASSERT_TRUE(fs::create_directory(name));
    made = name;
  }
  std::ofstream("x.mp3") << "x";
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  const std::vector<std::string> entries = Walk({"lib"});
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_GT(entries[0].size(), 4096u);
  AnalyzeOptions options{.mode = AnalyzeMode::kCheck, .paths = {}};
  const AnalysedFile result = AnalyseFile(entries[0], options);
  EXPECT_EQ(result.outcome, AnalysedFile::kUnreadable);
  EXPECT_NE(result.out.find(": -: cannot be read: "), std::string::npos);
  ASSERT_EQ(chdir(KORVEN_BIN_DIR), 0);
#endif
}

}  // namespace
