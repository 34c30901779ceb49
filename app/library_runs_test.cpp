// Library runs through the real program: a folder as target mirroring the source tree, /update
// re-runs, every tag and picture of FLAC sources, /id3v23, /yes and /summary.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/batch_output.h"
#include "tests/flac_files.h"
#include "tests/korven_process.h"
#include "tests/system_helpers.h"
#include "tests/temp_dir.h"
#include "tests/wav_writer.h"

namespace {

namespace fs = std::filesystem;

// The sources of the small library, relative to its folder, and the MP3s they give.
const char* const kFullFlac = "Artist A/Album 1/01 L'été.flac";
const std::vector<std::string> kSources = {
    kFullFlac,
    "Artist A/Album 1/02 It's.flac",
    "Ärtist Ω/Live '99/03 Café.wav",
    "Ärtist Ω/Live '99/04 mono.wav",
    "top.wav",
};
const std::vector<std::string> kMp3s = {
    "Artist A/Album 1/01 L'été.mp3", "Artist A/Album 1/02 It's.mp3",  "top.mp3",
    "Ärtist Ω/Live '99/03 Café.mp3", "Ärtist Ω/Live '99/04 mono.mp3",
};

// The files below a folder, relative to it, sorted.
std::vector<std::string> Tree(const fs::path& folder) {
  std::vector<std::string> names;
  if (!fs::exists(folder)) return names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_directory()) names.push_back(fs::relative(entry.path(), folder).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

class LibraryTest : public testing::Test {
 protected:
  void SetUp() override {
    const int frames = 2205;  // 50 ms
    Put(kFullFlac,
        FlacBytes(
            {.frames = frames, .comments = LibraryComments(), .pictures = LibraryPictures()}));
    Put(kSources[1],
        FlacBytes({.frames = frames,
                   .comments = {{"TITLE", "It's"}, {"ARTIST", "B"}, {"DATE", "2001"}}}));
    Put(kSources[2], WavBytes({.frames = frames}));
    Put(kSources[3],
        WavBytes({.channels = 1, .sampleRate = 32000, .bitsPerSample = 8, .frames = frames}));
    Put(kSources[4], WavBytes({.sampleRate = 48000, .frames = frames}));
    Put("notes.txt", "not audio");
  }

  void Put(const std::string& name, const std::string& bytes) {
    fs::create_directories((library_ / name).parent_path());
    dir_.Write("library/" + name, bytes);
  }

  // The library's file specification: every FLAC and WAV file in it and its subfolders.
  std::string Spec() const { return (library_ / "*.flac;*.wav /s").string(); }

  KorvenResult Run(std::vector<std::string> args, const std::string& input = "") const {
    args.insert(args.begin(), "/nologo");
    return RunKorven(args, input, dir_.path());
  }

  ScopedTempDir dir_;
  const fs::path library_ = dir_.path() / "library";
};

TEST_F(LibraryTest, FolderTargetMirrorsTheTreeAndWritesNothingElse) {
  SKIP_ON_WINDOWS(kAnsiText);
  const std::vector<std::string> before = Tree(library_);
  KorvenResult result = Run({Spec(), dir_.File("mp3") + "/"});
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_EQ(Tree(dir_.path() / "mp3"), Sorted(kMp3s));
  EXPECT_EQ(Tree(library_), before);
  for (const std::string& mp3 : kMp3s) EXPECT_TRUE(LooksLikeMp3(dir_.File("mp3/" + mp3))) << mp3;
  // Each MP3 named as its source's block shows it, in list order.
  EXPECT_NE(result.out.find("Decoding FLAC " + (library_ / kFullFlac).string()), std::string::npos);

  Id3v2Contents tag = ReadId3v2(dir_.File("mp3/") + kMp3s[0]);
  EXPECT_EQ(tag.version, 4);
  EXPECT_EQ(tag.fields, LibraryFieldsInMp3());
  EXPECT_EQ(tag.pictures, Id3v2Pictures(LibraryPictures()));
  EXPECT_EQ(ReadBasicTags(dir_.File("mp3/") + kMp3s[1]).title, "It's");
}

TEST_F(LibraryTest, Id3v23WritesThatVersion) {
  SKIP_ON_WINDOWS(kAnsiText);
  KorvenResult result = Run({"/id3v23", (library_ / kFullFlac).string(), dir_.File("v23") + "/"});
  EXPECT_EQ(result.exitCode, 0) << result.out;
  Id3v2Contents tag = ReadId3v2(dir_.File("v23/01 L'été.mp3"));
  EXPECT_EQ(tag.version, 3);
  // That version holds one string to a frame: several values are joined with "/".
  std::map<std::string, std::vector<std::string>> fields = LibraryFieldsInMp3();
  fields["ARTIST"] = {"First Artist/Second Artist"};
  EXPECT_EQ(tag.fields, fields);
  EXPECT_EQ(tag.pictures, Id3v2Pictures(LibraryPictures()));
}

TEST_F(LibraryTest, FolderTargetWithoutSubfoldersTakesTheMp3sStraightIn) {
  SKIP_ON_WINDOWS(kAnsiText);
  // An existing folder named without its final "/", relative to the current folder.
  fs::create_directory(dir_.path() / "flat");
  KorvenResult result = Run({(library_ / "Ärtist Ω/Live '99/*.wav").string(), "flat"});
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_EQ(Tree(dir_.path() / "flat"), Sorted({"03 Café.mp3", "04 mono.mp3"}));
  // A relative folder from a folder below.
  fs::create_directory(dir_.path() / "work");
  result = RunKorven({"/nologo", (library_ / "top.wav").string(), "../up/"}, "", dir_.File("work"));
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_EQ(Tree(dir_.path() / "up"), std::vector<std::string>{"top.mp3"});
}

TEST_F(LibraryTest, UpdateConvertsExactlyWhatChanged) {
  SKIP_ON_WINDOWS(kAnsiText);
  const std::string target = dir_.File("mp3") + "/";
  ASSERT_EQ(Run({"/update", Spec(), target}).exitCode, 0);
  ASSERT_EQ(Tree(dir_.path() / "mp3"), Sorted(kMp3s));
  std::map<std::string, fs::file_time_type> times;
  for (const std::string& mp3 : kMp3s) times[mp3] = fs::last_write_time(dir_.File("mp3/" + mp3));

  // Nothing changed: every source is passed over before anything is decoded; with /j2 the
  // sources are checked beside the walk, with the same lines.
  std::string expected;
  for (const std::string& source :
       {kSources[0], kSources[1], kSources[4], kSources[2], kSources[3]}) {
    if (!expected.empty()) expected += "\r\n";
    expected += "Passed over, its MP3 is up to date: " + (library_ / source).string() + "\r\n";
  }
  for (const char* jobs : {"/j1", "/j2"}) {
    KorvenResult again = Run({jobs, "/update", Spec(), target});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.out, expected) << jobs;
  }
  for (const std::string& mp3 : kMp3s)
    EXPECT_EQ(fs::last_write_time(dir_.File("mp3/" + mp3)), times[mp3]) << mp3;

  // One source re-tagged (newer than its MP3) and one added: exactly those two convert.
  fs::last_write_time(library_ / kSources[1],
                      fs::last_write_time(dir_.File("mp3/") + kMp3s[1]) + std::chrono::seconds(2));
  Put("Artist A/Album 1/05 New.wav", WavBytes({.frames = 2205}));
  // Several at once: the other sources' lines come in list order between the two converted.
  KorvenResult third = Run({"/j2", "/update", "/summary", Spec(), target});
  EXPECT_EQ(third.exitCode, 0);
  EXPECT_NE(third.out.find("Decoding FLAC " + (library_ / kSources[1]).string()),
            std::string::npos);
  EXPECT_NE(third.out.find((library_ / "Artist A/Album 1/05 New.wav").string() + "\r\n\r"),
            std::string::npos);
  EXPECT_NE(third.out.find("\r\nSummary: 2 converted, 4 passed over, 0 failed\r\n"),
            std::string::npos);
  EXPECT_EQ(NormalizeBatchOutput(third.out).find(
                "Passed over, its MP3 is up to date: " + (library_ / kSources[0]).string() +
                "\r\n\r\nDecoding FLAC " + (library_ / kSources[1]).string() + "\r\n"),
            0u);
  for (const std::string& mp3 : {kMp3s[0], kMp3s[2], kMp3s[3], kMp3s[4]})
    EXPECT_EQ(fs::last_write_time(dir_.File("mp3/" + mp3)), times[mp3]) << mp3;
  EXPECT_TRUE(fs::exists(dir_.File("mp3/Artist A/Album 1/05 New.mp3")));
}

TEST_F(LibraryTest, YesAnswersTheQuestionAndSummaryCountsFailures) {
  SKIP_ON_WINDOWS(kAnsiText);
  Put("Artist A/broken.wav", "not a wave file");
  const std::string spec = (library_ / "*.wav;missing.wav /s").string();
  const std::string target = dir_.File("mp3") + "/";
  // Without /yes a script with no terminal answers no, and nothing is converted.
  KorvenResult declined = Run({"/summary", spec, target});
  EXPECT_EQ(declined.exitCode, 0);
  EXPECT_FALSE(fs::exists(dir_.File("mp3")));

  KorvenResult result = Run({"/yes", "/summary", spec, target});
  EXPECT_EQ(result.exitCode, 3);
  const std::string broken = (library_ / "Artist A/broken.wav").string();
  EXPECT_NE(result.out.find("Do you wish to proceed anyway (Y/N)?\r\n\r\n"), std::string::npos);
  const std::string tail =
      "\r\nSummary: 3 converted, 0 passed over, 1 failed\r\nFailed: " + broken + "\r\n";
  ASSERT_GE(result.out.size(), tail.size());
  EXPECT_EQ(result.out.substr(result.out.size() - tail.size()), tail);
  EXPECT_EQ(Tree(dir_.path() / "mp3"),
            Sorted({"top.mp3", "Ärtist Ω/Live '99/03 Café.mp3", "Ärtist Ω/Live '99/04 mono.mp3"}));

  // Without /summary the same run ends with 0, as it always did.
  fs::remove_all(dir_.File("mp3"));
  EXPECT_EQ(Run({"/yes", spec, target}).exitCode, 0);
}

TEST_F(LibraryTest, FolderThatCannotBeMadeFailsEachFile) {
  dir_.Write("blocked", "a file in the way");
  KorvenResult result = Run({"/summary", (library_ / "*.wav").string(), dir_.File("blocked/")});
  EXPECT_EQ(result.exitCode, 3);
  const std::string top = (library_ / "top.wav").string();
  EXPECT_EQ(result.out, top +
                            "\r\nFailed, code 6: Failed to create the target file\r\n\r\n"
                            "Summary: 0 converted, 0 passed over, 1 failed\r\nFailed: " +
                            top + "\r\n");
  EXPECT_EQ(ScopedTempDir::Read(dir_.File("blocked")), "a file in the way");
}

TEST_F(LibraryTest, IntermediateFileHidesBesideTheMp3AndWritesNothingIntoTheLibrary) {
  SKIP_ON_WINDOWS(kAnsiText);
  const std::vector<std::string> before = Tree(library_);
  const std::string source = (library_ / kFullFlac).string();
  const fs::path folder = dir_.path() / "mp3" / "Artist A" / "Album 1";
  const std::string hidden = (folder / ".01 L'été.mp3.partial.wav").string();
  // A killed run's intermediate file, which no process marks any more: removed, its name used.
  fs::create_directories(folder);
  dir_.Write("mp3/Artist A/Album 1/.01 L'été.mp3.partial.wav", "left by a killed run");
  KorvenResult result = Run({"/ai", Spec(), dir_.File("mp3") + "/"});
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_NE(result.out.find("       File: " + hidden + "\r\n"), std::string::npos) << result.out;
  EXPECT_EQ(Tree(dir_.path() / "mp3"), Sorted(kMp3s));
  EXPECT_EQ(Tree(library_), before);

  // A list run into a file target, and a share, also hide it beside the MP3.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"/ai", "/list", "-", dir_.File("one.mp3")},
        std::vector<std::string>{"/ai", "/shard0,1", source, dir_.File("one.mp3")}}) {
    result = Run(args, source + "\n");
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_NE(result.out.find("       File: " + dir_.File(".one.mp3.partial.wav") + "\r\n"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(Tree(library_), before);
  }

  // /kif keeps it where it is kept outside library runs: beside the source.
  result = Run({"/ai", "/kif", source, dir_.File("kept") + "/"});
  EXPECT_EQ(result.exitCode, 0) << result.out;
  const std::string kept = (library_ / "Artist A/Album 1/01 L'été.wav").string();
  EXPECT_NE(result.out.find("       File: " + kept + "\r\n"), std::string::npos) << result.out;
  EXPECT_TRUE(fs::exists(kept));
}

TEST_F(LibraryTest, ParallelRunWritesTheSameFiles) {
  ASSERT_EQ(Run({Spec(), dir_.File("one") + "/"}).exitCode, 0);
  KorvenResult parallel = Run({"/j3", Spec(), dir_.File("many") + "/"});
  ASSERT_EQ(parallel.exitCode, 0) << parallel.out;
  ASSERT_EQ(Tree(dir_.path() / "many"), Tree(dir_.path() / "one"));
  for (const std::string& mp3 : kMp3s) {
    EXPECT_EQ(ScopedTempDir::Read(dir_.File("many/" + mp3)),
              ScopedTempDir::Read(dir_.File("one/" + mp3)))
        << mp3;
  }
}

}  // namespace
