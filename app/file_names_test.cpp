// File names that Linux allows and Windows does not, through the real program: none is passed
// over by a wildcard or a folder walk, measured as missing, or refused for its length.
#include <gtest/gtest.h>

#include <filesystem>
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

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// A wildcard and the " /s" walk find names with ", ;, *, ?, <, > and |; each converts.
TEST(FileNames, WildcardsAndTheFolderWalkFindEveryName) {
  SKIP_ON_WINDOWS(kWindowsNameCharacters);
  ScopedTempDir dir;
  const std::string wav = WavBytes({.frames = 4410});
  const std::vector<std::string> names = {"AC;DC - Live.wav", "Who Are You?.wav", "a*b.wav",
                                          "o\"dd.wav", "sub/<x>|y.wav"};
  fs::create_directory(dir.File("sub"));
  for (const std::string& name : names) dir.Write(name, wav);
  KorvenResult result = RunKorven({"/nologo", "*.wav /s"}, "", dir.path());
  EXPECT_EQ(result.exitCode, 0);
  std::string shown = NormalizeBatchOutput(result.out);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_NE(shown.find(dir.File(name) + "\r\n"), std::string::npos) << shown;
    std::string mp3 = dir.File(name.substr(0, name.size() - 4) + ".mp3");
    EXPECT_TRUE(LooksLikeMp3(mp3));
  }
  // "?" in a pattern also stands for a "?" in a name.
  fs::remove(dir.File("Who Are You?.mp3"));
  result = RunKorven({"/nologo", "Who Are You?.w?v"}, "", dir.path());
  EXPECT_NE(NormalizeBatchOutput(result.out).find(dir.File("Who Are You?.wav") + "\r\n"),
            std::string::npos);
  EXPECT_TRUE(LooksLikeMp3(dir.File("Who Are You?.mp3")));
}

// A name with a wildcard character that exists names that file alone, as the shell hands it
// over; a like name that the wildcard would also match is not converted.
TEST(FileNames, AnExistingNameWithAWildcardCharacterIsThatFile) {
  SKIP_ON_WINDOWS(kWindowsNameCharacters);
  ScopedTempDir dir;
  const std::string wav = WavBytes({.frames = 4410});
  std::string asked = dir.Write("Who Are You?.wav", wav);
  dir.Write("Who Are You!.wav", wav);
  KorvenResult result = RunKorven({"/nologo", "Who Are You?.wav"}, "", dir.path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(ScopedTempDir::Names(dir.path()),
            (std::vector<std::string>{"Who Are You!.wav", "Who Are You?.mp3", "Who Are You?.wav"}));
}

// A target named with a double quote is measured and analysed like any other.
TEST(FileNames, TargetWithAQuoteIsMeasuredAndReported) {
  SKIP_ON_WINDOWS(kWindowsNameCharacters);
  ScopedTempDir dir;
  dir.Write("a.wav", WavBytes({.frames = 44100}));
  KorvenResult plain = RunKorven({"/nologo", "/ao", "a.wav", "out.mp3"}, "", dir.path());
  KorvenResult quoted = RunKorven({"/nologo", "/ao", "a.wav", "o\"ut.mp3"}, "", dir.path());
  EXPECT_EQ(quoted.exitCode, 0);
  std::string shown = NormalizeBatchOutput(quoted.out);
  EXPECT_EQ(shown.find("-1 bytes"), std::string::npos) << shown;
  EXPECT_EQ(Replaced(shown, "o\"ut.mp3", "out.mp3"), NormalizeBatchOutput(plain.out));
}

// A source name of up to 255 bytes converts: the hidden temporary MP3 beside the target is
// shortened to fit, and replaces the target as usual; an existing target included.
TEST(FileNames, LongestNamesConvert) {
  SKIP_ON_WINDOWS("the 255-byte name limit (Windows counts UTF-16 units)");
  ScopedTempDir dir;
  const std::string wav = WavBytes({.frames = 4410});
  for (size_t length : {243u, 250u, 255u}) {
    SCOPED_TRACE(length);
    // Multi-byte letters too, so that the shortened name must not cut one in half.
    std::string stem = "é" + std::string(length - 2 - 4, 'x');
    std::string name = stem + ".wav";
    ASSERT_EQ(name.size(), length);
    dir.Write(name, wav);
    for (int round = 0; round < 2; ++round) {
      KorvenResult result = RunKorven({"/nologo", name}, "", dir.path());
      EXPECT_EQ(result.exitCode, 0);
      EXPECT_NE(result.out.find("MP3 size: "), std::string::npos) << result.out;
      EXPECT_TRUE(LooksLikeMp3(dir.File(stem + ".mp3")));
    }
    EXPECT_EQ(ScopedTempDir::Names(dir.path()),
              (std::vector<std::string>{stem + ".mp3", name}));
    fs::remove(dir.File(stem + ".mp3"));
    fs::remove(dir.File(name));
  }
}

// Sources in folders whose paths pass the old 260-character limit of Windows convert, a FLAC
// file's tags, intermediate file and Info frame included, and nothing is left beside them.
TEST(FileNames, PathsPastTheOldLimitConvert) {
  ScopedTempDir dir;
  fs::path folder;
  for (char letter : {'a', 'b', 'c', 'd'}) folder /= std::string(70, letter);
  const fs::path deep = dir.path() / folder;
  ASSERT_GT(TextOfPath(deep).size(), 300u);
  fs::create_directories(deep);
  dir.Write(TextOfPath(deep / "tone.wav"), WavBytes({.frames = 4410}));
  dir.Write(TextOfPath(deep / "song.flac"),
            FlacBytes({.frames = 4410, .comments = {{"TITLE", "Deep"}}}));
  for (const std::string source : {"tone.wav", "song.flac"}) {
    SCOPED_TRACE(source);
    KorvenResult result = RunKorven({"/nologo", TextOfPath(deep / source)});
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_NE(result.out.find("MP3 size: "), std::string::npos) << result.out;
    const std::string mp3 = TextOfPath(deep / (source.substr(0, 4) + ".mp3"));
    EXPECT_TRUE(LooksLikeMp3(mp3));
    const std::string bytes = ScopedTempDir::Read(mp3);
    EXPECT_NE(bytes.find("LAME"), std::string::npos);  // the Info frame's tag
    if (source == "song.flac") {
      EXPECT_NE(bytes.find("Deep"), std::string::npos);
    }
  }
  EXPECT_EQ(ScopedTempDir::Names(deep),
            (std::vector<std::string>{"song.flac", "song.mp3", "tone.mp3", "tone.wav"}));
}

}  // namespace
