#include "flac/tag_transfer.h"

#include <gtest/gtest.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <map>
#include <string>
#include <vector>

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
  ASSERT_EQ(CopyTags(W(flac), W(mp3)), TagCopy::kCopied);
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
    ASSERT_EQ(CopyTags(W(flac), W(mp3)), TagCopy::kCopied);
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
  ASSERT_EQ(CopyTags(W(tagged), W(mp3)), TagCopy::kCopied);
  ASSERT_EQ(ReadBasicTags(mp3).title, "The Title");
  ASSERT_EQ(CopyTags(W(bare), W(mp3)), TagCopy::kCopied);
  EXPECT_EQ(ReadBasicTags(mp3), BasicTagValues{.present = true});
}

TEST(CopyTags, SourceTagLibCannotOpenLeavesTheTargetAlone) {
  ScopedTempDir dir;
  std::string source = dir.Write("a.flac", "not a FLAC file");
  std::string mp3 = dir.Write("a.mp3", SilentMp3());
  EXPECT_EQ(CopyTags(W(source), W(mp3)), TagCopy::kFailed);
  EXPECT_EQ(ScopedTempDir::Read(mp3), SilentMp3());
  EXPECT_EQ(CopyTags(W(dir.File("missing.flac")), W(mp3)), TagCopy::kFailed);
  EXPECT_EQ(ScopedTempDir::Read(mp3), SilentMp3());
}

TEST(CopyTags, TargetTagLibCannotOpenFails) {
  ScopedTempDir dir;
  std::string flac = dir.Write("a.flac", FlacBytes({.frames = 1000, .comments = kAllSeven}));
  // TagLib knows no type by the extension and none by the contents.
  std::string text = dir.Write("a.txt", "plain text, no audio");
  EXPECT_EQ(CopyTags(W(flac), W(text)), TagCopy::kFailed);
  EXPECT_EQ(ScopedTempDir::Read(text), "plain text, no audio");
  EXPECT_EQ(CopyTags(W(flac), W(dir.File("missing.mp3"))), TagCopy::kFailed);
}

TEST(CopyTags, EveryFieldAndPictureArrivesInBothVersions) {
  for (Id3v2Version version : {Id3v2Version::k4, Id3v2Version::k3}) {
    const int number = version == Id3v2Version::k4 ? 4 : 3;
    SCOPED_TRACE(number);
    ScopedTempDir dir;
    std::string flac = dir.Write(
        "a.flac",
        FlacBytes({.frames = 1000, .comments = LibraryComments(), .pictures = LibraryPictures()}));
    std::string mp3 = dir.Write("a.mp3", SilentMp3());
    ASSERT_EQ(CopyTags(W(flac), W(mp3), TagOptions{version}), TagCopy::kCopied);
    Id3v2Contents tag = ReadId3v2(mp3);
    EXPECT_EQ(tag.version, number);
    EXPECT_EQ(tag.fields, LibraryFieldsInMp3());
    EXPECT_EQ(tag.pictures, Id3v2Pictures(LibraryPictures()));
    // ID3v1 as always: the generic interface's values, several joined, and a text that Latin-1
    // cannot hold left empty (TagLib's way).
    EXPECT_EQ(ReadId3v1(mp3), (std::vector<std::string>{"", "First Artist Second Artist", "1987"}));
  }
}

TEST(CopyTags, Version23HasTheFramesOfThatVersion) {
  ScopedTempDir dir;
  std::string flac =
      dir.Write("a.flac", FlacBytes({.frames = 1000, .comments = LibraryComments()}));
  std::string mp3 = dir.Write("a.mp3", SilentMp3());
  ASSERT_EQ(CopyTags(W(flac), W(mp3), TagOptions{Id3v2Version::k3}), TagCopy::kCopied);
  std::string bytes = ScopedTempDir::Read(mp3);
  ASSERT_EQ(bytes.substr(0, 4), std::string("ID3\x03", 4));
  for (const char* id : {"TYER", "TDAT", "TPE2", "TPOS", "TXXX", "UFID"}) {
    EXPECT_NE(bytes.find(id), std::string::npos) << id;
  }
  for (const char* id : {"TDRC", "TMOO", "TSOA"})
    EXPECT_EQ(bytes.find(id), std::string::npos) << id;
}

// A source with nothing beyond the seven basic fields gives the MP3 that setting those seven
// through TagLib's generic interface gives.
TEST(CopyTags, SevenBasicFieldsGiveTheSameFileAsTheGenericInterface) {
  const std::vector<std::vector<std::pair<std::string, std::string>>> cases = {
      kAllSeven,
      {{"TITLE", "Привет"}, {"TRACKNUMBER", "07"}, {"DATE", "2001"}, {"COMMENT", "x"}},
      {{"DESCRIPTION", "described"}, {"ARTIST", "A"}},
      {},
  };
  for (const auto& comments : cases) {
    ScopedTempDir dir;
    std::string flac = dir.Write("a.flac", FlacBytes({.frames = 1000, .comments = comments}));
    std::string mp3 = dir.Write("a.mp3", SilentMp3());
    std::string reference = dir.Write("r.mp3", SilentMp3());
    {
      TagLib::FileRef source(flac.c_str());
      TagLib::FileRef target(reference.c_str());
      TagLib::Tag* from = source.tag();
      TagLib::Tag* to = target.tag();
      to->setAlbum(from->album());
      to->setArtist(from->artist());
      to->setComment(from->comment());
      to->setGenre(from->genre());
      to->setTitle(from->title());
      to->setTrack(from->track());
      to->setYear(from->year());
      ASSERT_TRUE(target.save());
    }
    ASSERT_EQ(CopyTags(W(flac), W(mp3)), TagCopy::kCopied);
    EXPECT_EQ(ScopedTempDir::Read(mp3), ScopedTempDir::Read(reference));
  }
}

}  // namespace
