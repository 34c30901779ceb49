// Sources that cannot be converted whole, through the real program: FLAC files that are
// damaged, cut short or wrong about themselves (made with the flac tool), and sources that are
// not regular files. None of them passes for converted.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/batch_output.h"
#include "tests/korven_process.h"
#include "tests/system_helpers.h"
#include "tests/temp_dir.h"
#include "tests/wav_writer.h"

namespace {

namespace fs = std::filesystem;

// Six seconds of stereo audio at 44.1 kHz: 264,600 samples per channel.
constexpr int kFrames = 264600;

bool HaveFlacTool() {
  return std::system("flac --version >/dev/null 2>&1") == 0;
}

// A FLAC file of the six seconds made by the flac tool in dir, and its bytes.
std::string FlacToolBytes(const ScopedTempDir& dir) {
  std::string wav = dir.Write("tool-input.wav", WavBytes({.frames = kFrames}));
  std::string flac = dir.File("tool-output.flac");
  std::string command = "flac -s -f -o '" + flac + "' '" + wav + "'";
  if (std::system(command.c_str()) != 0) return std::string();
  std::string bytes = ScopedTempDir::Read(flac);
  fs::remove(wav);
  fs::remove(flac);
  return bytes;
}

// Whether the flac tool's own test passes the file.
bool FlacToolPasses(const std::string& path) {
  std::string command = "flac -s -t '" + path + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

TEST(DamagedFlac, EveryFaultFailsTheDecodeAndSaysWhich) {
  if (!HaveFlacTool()) GTEST_SKIP() << "the flac tool is not installed";
  ScopedTempDir dir;
  const std::string good = FlacToolBytes(dir);
  ASSERT_FALSE(good.empty());
  // The stream information block follows "fLaC" and its block header; its MD5 signature takes
  // its last 16 bytes.
  constexpr size_t kMd5At = 4 + 4 + 18;

  struct Row {
    const char* name;
    std::string bytes;
    const char* reason;  // expected in the one line that says what was wrong
  };
  std::string damaged = good;
  for (size_t i = good.size() / 2; i < good.size() / 2 + 3000; ++i) damaged[i] = '\x55';
  std::string wrongSignature = good;
  wrongSignature[kMd5At + 3] = static_cast<char>(wrongSignature[kMd5At + 3] ^ 0x40);
  std::string noise(40000, '\0');
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919 + 13) >> 3);
  // The stream information's sample rate, channels and depth: 20 + 3 + 5 bits from its byte 10.
  constexpr size_t kRateAt = 4 + 4 + 10;
  std::string otherRate = good;  // 48,000 Hz in place of 44,100
  otherRate[kRateAt] = '\x0B';
  otherRate[kRateAt + 1] = '\xB8';
  otherRate[kRateAt + 2] = static_cast<char>(otherRate[kRateAt + 2] & 0x0F);
  std::string otherChannels = good;  // mono in place of stereo
  otherChannels[kRateAt + 2] = static_cast<char>(otherChannels[kRateAt + 2] & 0xF1);
  const Row rows[] = {
      {"sample rate unlike the frames'", otherRate,
       "A frame's sample rate (44100) differs from the stream information's (48000)."},
      {"channel count unlike the frames'", otherChannels,
       "A frame's channel count (2) differs from the stream information's (1)."},
      {"damaged stretch", damaged, "decoding error"},
      {"cut short", good.substr(0, good.size() * 55 / 100), "264,600 samples stated, "},
      {"wrong MD5 signature", wrongSignature, "MD5 signature mismatch"},
      {"random bytes", noise, "No stream information block; no audio frame"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string flac = dir.Write("a.flac", row.bytes);
    EXPECT_FALSE(FlacToolPasses(flac));
    std::string old = dir.Write("a.mp3", "the old MP3");
    KorvenResult result = RunKorven({"/nologo", "a.flac"}, "", dir.path());
    EXPECT_EQ(result.exitCode, 1);
    std::string shown = NormalizeBatchOutput(result.out + result.err);
    EXPECT_EQ(shown.find("FLAC decode successful."), std::string::npos) << shown;
    EXPECT_NE(shown.find("Failed to decode FLAC.\r\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find(row.reason), std::string::npos) << shown;
    // Nothing but the source and the old MP3 is left, both as they were.
    EXPECT_EQ(ScopedTempDir::Names(dir.path()), (std::vector<std::string>{"a.flac", "a.mp3"}));
    EXPECT_EQ(ScopedTempDir::Read(old), "the old MP3");
    EXPECT_EQ(ScopedTempDir::Read(flac), row.bytes);
  }
  // The damaged stretch names libFLAC's own statuses as well.
  dir.Write("a.flac", damaged);
  KorvenResult result = RunKorven({"/nologo", "a.flac"}, "", dir.path());
  EXPECT_NE(result.out.find("FLAC__STREAM_DECODER_ERROR_STATUS_"), std::string::npos)
      << result.out;

  // The file cut short says how many samples arrived, in one line.
  dir.Write("a.flac", good.substr(0, good.size() * 55 / 100));
  result = RunKorven({"/nologo", "a.flac"}, "", dir.path());
  static const std::regex counted(R"(\r\n264,600 samples stated, \d{1,3}(,\d{3})* decoded[;.])");
  EXPECT_TRUE(std::regex_search(result.out, counted)) << result.out;

  // The correct file converts as ever.
  fs::remove(dir.File("a.mp3"));
  dir.Write("a.flac", good);
  ASSERT_TRUE(FlacToolPasses(dir.File("a.flac")));
  result = RunKorven({"/nologo", "a.flac"}, "", dir.path());
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_NE(result.out.find("  Total samples: 264600\r\n"), std::string::npos);
  EXPECT_NE(result.out.find("FLAC decode successful."), std::string::npos);
  EXPECT_TRUE(LooksLikeMp3(dir.File("a.mp3")));
  EXPECT_EQ(ScopedTempDir::Names(dir.path()), (std::vector<std::string>{"a.flac", "a.mp3"}));
}

// A device, a pipe or a folder given as the source fails at once with the format failure
// line, and the batch goes on.
TEST(NotARegularFile, FailsAtOnceWithTheFormatLine) {
  SKIP_ON_WINDOWS(kFifos);
#if !defined(_WIN32)
  ScopedTempDir dir;
  ASSERT_EQ(mkfifo(dir.File("pipe.wav").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo(dir.File("pipe.flac").c_str(), 0644), 0);
  const std::string failure = "Failed to determine the source file's audio format.\r\n";
  struct Row {
    std::vector<std::string> args;
    std::string expected;
  } rows[] = {
      {{"/nologo", "/dev/zero", "x.mp3"}, "/dev/zero\r\n" + failure},
      {{"/nologo", "pipe.wav"}, dir.File("pipe.wav") + "\r\n" + failure},
      {{"/nologo", "pipe.flac"}, "Decoding FLAC " + dir.File("pipe.flac") + "\r\n" + failure},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args[1]);
    KorvenResult result = RunKorven(row.args, "", dir.path());
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(NormalizeBatchOutput(result.out), row.expected);
  }
  EXPECT_EQ(ScopedTempDir::Names(dir.path()),
            (std::vector<std::string>{"pipe.flac", "pipe.wav"}));
#endif
}

}  // namespace

namespace {

// WAV sources without the audio they state: runs that count their files (a folder target,
// /summary) fail them with a line saying what was missing; other runs convert them as ever.
TEST(DamagedWav, LibraryRunsFailSourcesWithoutTheirAudio) {
  ScopedTempDir dir;
  using riff_test::Chunk;
  const std::string fmt = Chunk("fmt ", riff_test::FmtBody(1, 2, 44100, 16));
  const std::string samples(40000, '\x01');
  fs::create_directory(dir.File("in"));
  // The data chunk states 100,000 bytes but the file ends after 40,000.
  dir.Write("in/cut.wav", riff_test::Riff(fmt + "data" + Le32(100000) + samples));
  dir.Write("in/empty.wav", riff_test::Riff(fmt + Chunk("data", "")));
  dir.Write("in/good.wav", riff_test::Riff(fmt + Chunk("data", samples)));
  const std::string cutLine =
      "The source's audio ends 60,000 bytes (0.3 seconds) before its stated size.\r\n";
  const std::string emptyLine = "The source holds no audio: the MP3 has no audio frame.\r\n";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"/nologo", "/summary", NativeSlashes("in/*.wav")},
        std::vector<std::string>{"/nologo", NativeSlashes("in/*.wav"), NativeSlashes("out/")}}) {
    SCOPED_TRACE(args[1]);
    fs::remove_all(dir.File("out"));
    for (const char* name : {"in/cut.mp3", "in/empty.mp3", "in/good.mp3"}) fs::remove(dir.File(name));
    KorvenResult result = RunKorven(args, "", dir.path());
    EXPECT_NE(result.out.find(cutLine), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(emptyLine), std::string::npos) << result.out;
    const std::string folder = args[1] == "/summary" ? "in/" : "out/";
    EXPECT_FALSE(fs::exists(dir.File(folder + "cut.mp3")));
    EXPECT_FALSE(fs::exists(dir.File(folder + "empty.mp3")));
    EXPECT_TRUE(fs::exists(dir.File(folder + "good.mp3")));
    if (args[1] == "/summary") {
      EXPECT_EQ(result.exitCode, 3);
      EXPECT_NE(result.out.find("Summary: 1 converted, 0 passed over, 2 failed\r\n"),
                std::string::npos);
    }
  }
  // Without those switches such files convert as they always did.
  KorvenResult plain = RunKorven({"/nologo", NativeSlashes("in/*.wav")}, "", dir.path());
  EXPECT_EQ(plain.exitCode, 0);
  EXPECT_EQ(plain.out.find(cutLine), std::string::npos);
  for (const char* name : {"in/cut.mp3", "in/empty.mp3", "in/good.mp3"})
    EXPECT_TRUE(fs::exists(dir.File(name))) << name;
}

}  // namespace
