#include "flac/tag_transfer.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/flac_files.h"
#include "tests/temp_dir.h"
#include "tests/text_helpers.h"

namespace {

// Silent MPEG-1 Layer III frames (128 kbps, 44.1 kHz), enough for TagLib to take the file.
std::string SilentMp3() {
  std::string frame(417, '\0');
  frame[0] = '\xFF';
  frame[1] = '\xFB';
  frame[2] = '\x90';
  frame[3] = '\x00';
  std::string out;
  for (int i = 0; i < 20; ++i) out += frame;
  return out;
}

const std::vector<std::pair<std::string, std::string>> kAllSeven = {
    {"ALBUM", "The Album"}, {"ARTIST", "The Artist"}, {"COMMENT", "A comment"}, {"GENRE", "Jazz"},
    {"TITLE", "The Title"}, {"TRACKNUMBER", "7"},     {"DATE", "1999"},
};

TEST(CopyTags, AllSevenFieldsArrive) {
  ScopedTempDir dir;
  std::string flac = dir.Write("a.flac", FlacBytes({.frames = 1000, .comments = kAllSeven}));
  std::string mp3 = dir.Write("a.mp3", SilentMp3());
  ASSERT_TRUE(CopyTags(W(flac), W(mp3)));
  EXPECT_EQ(ReadBasicTags(mp3), (BasicTagValues{true, "The Album", "The Artist", "A comment",
                                                "Jazz", "The Title", 7, 1999}));
}

TEST(CopyTags, TextsTravelInFullUnicode) {
  const char* titles[] = {"Café", "Привет, мир", "こんにちは世界", "Ωmega ♫ 🎵"};
  for (const char* title : titles) {
    SCOPED_TRACE(title);
    ScopedTempDir dir;
    std::string flac = dir.Write(
        "a.flac", FlacBytes({.frames = 1000,
                             .comments = {{"TITLE", title}, {"ARTIST", title}, {"GENRE", title}}}));
    std::string mp3 = dir.Write("a.mp3", SilentMp3());
    ASSERT_TRUE(CopyTags(W(flac), W(mp3)));
    BasicTagValues tags = ReadBasicTags(mp3);
    EXPECT_EQ(tags.title, title);
    EXPECT_EQ(tags.artist, title);
    EXPECT_EQ(tags.genre, title);
  }
}

TEST(CopyTags, SourceWithoutCommentsClearsEveryField) {
  ScopedTempDir dir;
  std::string tagged = dir.Write("t.flac", FlacBytes({.frames = 1000, .comments = kAllSeven}));
  std::string bare = dir.Write("b.flac", FlacBytes({.frames = 1000, .commentBlock = false}));
  std::string mp3 = dir.Write("a.mp3", SilentMp3());
  ASSERT_TRUE(CopyTags(W(tagged), W(mp3)));
  ASSERT_EQ(ReadBasicTags(mp3).title, "The Title");
  ASSERT_TRUE(CopyTags(W(bare), W(mp3)));
  EXPECT_EQ(ReadBasicTags(mp3), BasicTagValues{.present = true});
}

TEST(CopyTags, SourceTagLibCannotOpenLeavesTheTargetAlone) {
  ScopedTempDir dir;
  std::string source = dir.Write("a.flac", "not a FLAC file");
  std::string mp3 = dir.Write("a.mp3", SilentMp3());
  EXPECT_FALSE(CopyTags(W(source), W(mp3)));
  EXPECT_EQ(ScopedTempDir::Read(mp3), SilentMp3());
  EXPECT_FALSE(CopyTags(W(dir.File("missing.flac")), W(mp3)));
  EXPECT_EQ(ScopedTempDir::Read(mp3), SilentMp3());
}

TEST(CopyTags, TargetTagLibCannotOpenFails) {
  ScopedTempDir dir;
  std::string flac = dir.Write("a.flac", FlacBytes({.frames = 1000, .comments = kAllSeven}));
  // TagLib knows no type by the extension and none by the contents.
  std::string text = dir.Write("a.txt", "plain text, no audio");
  EXPECT_FALSE(CopyTags(W(flac), W(text)));
  EXPECT_EQ(ScopedTempDir::Read(text), "plain text, no audio");
  EXPECT_FALSE(CopyTags(W(flac), W(dir.File("missing.mp3"))));
}

}  // namespace
