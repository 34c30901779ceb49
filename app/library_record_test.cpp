// The source record and the folder picture in the MP3s of a folder target, through the real
// program: read back with TagLib and from the tag's first bytes, against facts taken from the
// source files themselves.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/source_record.h"
#include "tests/flac_files.h"
#include "tests/korven_process.h"
#include "tests/system_helpers.h"
#include "tests/temp_dir.h"
#include "tests/text_helpers.h"
#include "tests/wav_writer.h"

namespace {

namespace fs = std::filesystem;

std::string Put(const ScopedTempDir& dir, const std::string& name, const std::string& bytes) {
  fs::create_directories(fs::path(dir.File(name)).parent_path());
  return dir.Write(name, bytes);
}

// The MD5 signature a FLAC file's stream information states, as hex digits: the file
// begins with "fLaC" and the 4-byte header of that block, whose bytes 18 to 33 it is.
std::string StatedMd5(const std::string& flac) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 8 + 18; i < 8 + 34; ++i) {
    hex.push_back(kDigits[static_cast<unsigned char>(flac[i]) >> 4]);
    hex.push_back(kDigits[static_cast<unsigned char>(flac[i]) & 0xF]);
  }
  return hex;
}

SourceRecord RecordIn(const std::string& mp3) {
  SourceRecord record;
  EXPECT_TRUE(ReadRecordOf(W(mp3), record)) << mp3;
  return record;
}

TEST(LibraryRecord, EveryMp3OfAFolderTargetRecordsItsSource) {
  ScopedTempDir dir;
  const std::string flac = FlacBytes({.frames = 4410, .comments = {{"TITLE", "One"}}});
  Put(dir, "lib/A/01 One.flac", flac);
  Put(dir, "lib/A/02 Two.wav", WavBytes({.frames = 4410}));
  KorvenResult result = RunKorven(
      {"/nologo", dir.File("lib/*.flac") + ";*.wav /s", dir.File("out/")}, "", dir.path());
  ASSERT_EQ(result.exitCode, 0) << result.out;

  const std::string one = dir.File("out/A/01 One.mp3");
  Id3v2Contents tag = ReadId3v2(one);
  // The record comes first, then the source's own tags as ever.
  ASSERT_FALSE(tag.frameIds.empty());
  EXPECT_EQ(tag.frameIds[0], "TXXX");
  EXPECT_EQ(tag.fields["TITLE"], std::vector<std::string>{"One"});
  SourceRecord record = RecordIn(one);
  EXPECT_EQ(tag.record, RecordText(record));
  EXPECT_EQ(U8(record.path), TextOfPath(fs::path("A") / "01 One.flac"));
  EXPECT_EQ(record.audio, "md5:" + StatedMd5(flac));
  EXPECT_EQ(record.settings, "cbr320-q0-joint-crc0-iso0-sr0");
  EXPECT_EQ(record.size, static_cast<int64_t>(flac.size()));

  // A WAV source's MP3 gets a tag of the record alone.
  const std::string two = dir.File("out/A/02 Two.mp3");
  tag = ReadId3v2(two);
  EXPECT_EQ(tag.frameIds, std::vector<std::string>{"TXXX"});
  record = RecordIn(two);
  EXPECT_EQ(record.audio.substr(0, 4), "pcm:");
  EXPECT_TRUE(ReadId3v1(two) == (std::vector<std::string>{"", "", ""}));

  // Without a folder target nothing is added: the WAV source's MP3 has no tag.
  ASSERT_EQ(RunKorven({"/nologo", dir.File("lib/A/02 Two.wav")}, "", dir.path()).exitCode, 0);
  EXPECT_EQ(ReadId3v2(dir.File("lib/A/02 Two.mp3")).version, 0);
  SourceRecord none;
  EXPECT_FALSE(ReadRecordOf(W(dir.File("lib/A/02 Two.mp3")), none));
}

// The same audio gives the same identity whatever its tags; other audio another.
TEST(LibraryRecord, AudioIdentityFollowsTheAudioAlone) {
  ScopedTempDir dir;
  Put(dir, "lib/a.flac", FlacBytes({.frames = 4410, .comments = {{"TITLE", "A"}}}));
  Put(dir, "lib/b.flac", FlacBytes({.frames = 4410, .comments = {{"TITLE", "B"}}}));
  Put(dir, "lib/c.flac", FlacBytes({.frames = 4411}));
  Put(dir, "lib/d.wav", WavBytes({.frames = 4410}));
  Put(dir, "lib/e.wav", WavBytes({.frames = 4410}));
  ASSERT_EQ(RunKorven({"/nologo", dir.File("lib/*.flac") + ";*.wav", dir.File("out/")}, "",
                      dir.path())
                .exitCode,
            0);
  auto r = [&](const char* name) { return RecordIn(dir.File(std::string("out/") + name)); };
  EXPECT_EQ(r("a.mp3").audio, r("b.mp3").audio);
  EXPECT_NE(r("a.mp3").tags, r("b.mp3").tags);
  EXPECT_NE(r("a.mp3").audio, r("c.mp3").audio);
  EXPECT_EQ(r("d.mp3").audio, r("e.mp3").audio);
}

TEST(LibraryRecord, FolderPictureBecomesTheFrontCover) {
  const std::string jpeg = "\xff\xd8\xff\xe0 a jpeg of our own \xff\xd9";
  const std::string png = "\x89PNG\r\n\x1a\n a png of our own";
  const FlacPicture embedded{.type = 3, .mimeType = "image/png", .data = "embedded"};
  const FlacPicture back{.type = 4, .mimeType = "image/png", .data = "back"};
  struct Row {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // beside the FLAC file
    std::vector<FlacPicture> pictures;                        // in the FLAC file
    std::vector<Id3v2Picture> expected;
  };
  const std::vector<Row> rows = {
      {"cover.jpg", {{"cover.jpg", jpeg}}, {}, {{3, "image/jpeg", "", jpeg}}},
      {"letter case and order",
       {{"Front.PNG", png}, {"FOLDER.Jpeg", jpeg}},
       {},
       {{3, "image/jpeg", "", jpeg}}},
      {"png", {{"front.png", png}, {"cover.gif", "gif"}}, {}, {{3, "image/png", "", png}}},
      {"beside a back cover", {{"cover.jpg", jpeg}}, {back}, {{4, "image/png", "", "back"},
                                                             {3, "image/jpeg", "", jpeg}}},
      {"embedded front cover wins", {{"cover.jpg", jpeg}}, {embedded},
       {{3, "image/png", "", "embedded"}}},
      {"none", {{"cover.txt", "x"}, {"covers.jpg", jpeg}}, {}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScopedTempDir dir;
    Put(dir, "lib/a.flac", FlacBytes({.frames = 4410, .pictures = row.pictures}));
    for (const auto& [name, bytes] : row.files) Put(dir, "lib/" + name, bytes);
    ASSERT_EQ(RunKorven({"/nologo", dir.File("lib/a.flac"), dir.File("out/")}, "", dir.path())
                  .exitCode,
              0);
    EXPECT_EQ(ReadId3v2(dir.File("out/a.mp3")).pictures, row.expected);
  }
  // Only a folder target's MP3s take the folder picture.
  ScopedTempDir dir;
  Put(dir, "lib/a.flac", FlacBytes({.frames = 4410}));
  Put(dir, "lib/cover.jpg", jpeg);
  ASSERT_EQ(RunKorven({"/nologo", dir.File("lib/a.flac")}, "", dir.path()).exitCode, 0);
  EXPECT_TRUE(ReadId3v2(dir.File("lib/a.mp3")).pictures.empty());
}

}  // namespace
