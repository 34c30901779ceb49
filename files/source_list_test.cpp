#include "files/source_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/system_helpers.h"
#include "tests/temp_dir.h"
#include "tests/text_helpers.h"

namespace {

using namespace std::string_literals;

// A name of bytes that are not UTF-8 on Linux (Latin-1 "é"); Windows names are 16-bit, so there
// the same letter in UTF-8.
#if defined(_WIN32)
#define ODD_NAME "\xC3\xA9.wav"
#else
#define ODD_NAME "\xE9.wav"
#endif

class SourceListTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a.wav", "sub/b.flac", "sub/deep/c d.wav", " lead.wav", ODD_NAME}) {
      std::filesystem::create_directories((dir_.path() / name).parent_path());
      dir_.Write(name, "x");
    }
  }

  // The files taken from list (paths relative to the folder, "$D/" written for it), and the
  // problem text with the folder written as "$D".
  std::vector<std::string> Read(const std::string& list, SourceShare share = {}) {
    FileNameList files;
    problems_ = String();
    ReadSourceList(NativeSlashes(list), W(dir_.path().string()), share, files, problems_);
    std::vector<std::string> names;
    for (int32_t i = 0; i < files.count; ++i) names.push_back(Shorten(U8(files.GetAt(i))));
    return names;
  }
  std::string Shorten(std::string text) const {
    const std::string d = dir_.path().string();
    for (size_t at; (at = text.find(d)) != std::string::npos;) text.replace(at, d.size(), "$D");
    return PortableSlashes(text);
  }
  std::string Problems() const { return Shorten(U8(problems_)); }

  ScopedTempDir dir_;
  String problems_;
};

TEST_F(SourceListTest, ReadsLinesAndNulSeparatedEntries) {
  using Names = std::vector<std::string>;
  // Lines end in LF or CR LF; blanks belong to names; empty lines are passed over; "." and
  // ".." are resolved; an absolute path stays as it is; bytes that are not UTF-8 keep their
  // value.
  EXPECT_EQ(Read("a.wav\r\n\n./sub/b.flac\nsub/deep/../deep/c d.wav\n lead.wav"),
            (Names{"$D/a.wav", "$D/sub/b.flac", "$D/sub/deep/c d.wav", "$D/ lead.wav"}));
  EXPECT_EQ(Problems(), "");
  EXPECT_EQ(Read("a.wav\0sub/deep/c d.wav\0\0" ODD_NAME "\0"s),
            (Names{"$D/a.wav", "$D/sub/deep/c d.wav", "$D/" ODD_NAME}));
  EXPECT_EQ(Read(dir_.File("a.wav") + "\n"), (Names{"$D/a.wav"}));
  EXPECT_EQ(Read(""), Names{});
}

TEST_F(SourceListTest, MissingAndRepeatedFilesAreProblems) {
  EXPECT_EQ(Read("a.wav\nnone.wav\n./a.wav\n"), std::vector<std::string>{"$D/a.wav"});
  EXPECT_EQ(Problems(),
            "The file \"$D/none.wav\" on line 2 does not exist.\r\n"
            "The file \"$D/a.wav\" on line 3 occurs more than once.\r\n");
  Read("a.wav\0none.wav"s);
  EXPECT_EQ(Problems(), "The file \"$D/none.wav\" in entry 2 does not exist.\r\n");
}

TEST_F(SourceListTest, SharesSplitTheListExactlyOnce) {
  const std::string list =
      "a.wav\nsub/b.flac\nsub/deep/c d.wav\n lead.wav\n" ODD_NAME "\nnone.wav\n";
  std::vector<std::string> all = Read(list);
  for (int32_t shares : {1, 2, 3, 7}) {
    std::vector<std::string> together;
    std::string problems;
    for (int32_t share = 0; share < shares; ++share) {
      for (const std::string& name : Read(list, {share, shares})) together.push_back(name);
      problems += Problems();
    }
    std::sort(together.begin(), together.end());
    std::vector<std::string> expected = all;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(together, expected) << shares << " shares";
    // The missing file is reported by its own share only.
    EXPECT_EQ(problems, "The file \"$D/none.wav\" on line 6 does not exist.\r\n") << shares;
  }
}

TEST(ShareOf, DependsOnlyOnTheRelativePath) {
  SKIP_ON_WINDOWS(kLinuxPaths);
  // FNV-1a of the path's bytes: fixed values, so a source keeps its share across versions.
  EXPECT_EQ(ShareOf(W("Artist/Album/01 Title.flac"), 1), 0);
  const int32_t share = ShareOf(W("Artist/Album/01 Title.flac"), 16);
  EXPECT_GE(share, 0);
  EXPECT_LT(share, 16);
  EXPECT_EQ(ShareOf(W("Artist/Album/01 Title.flac"), 16), share);
  EXPECT_EQ(RelativeSourcePath(W("/m/lib/A/x.wav"), W("/m/lib")), W("A/x.wav"));
  EXPECT_EQ(RelativeSourcePath(W("/elsewhere/x.wav"), W("/m/lib")), W("x.wav"));
  // Spread: 1,000 names over 4 shares, none far from a quarter.
  int counts[4] = {};
  for (int i = 0; i < 1000; ++i)
    ++counts[ShareOf(
        W("Artist " + std::to_string(i % 37) + "/Track " + std::to_string(i) + ".flac"), 4)];
  for (int count : counts) EXPECT_GT(count, 200);
}

}  // namespace
