#include "app/parallel_batch.h"

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <signal.h>
#endif

#include <filesystem>
#include <map>
#include <regex>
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

// Every file of the folder (and its subfolders) by relative name, with its content.
std::map<std::string, std::string> Files(const ScopedTempDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), dir.path()).string()] =
          ScopedTempDir::Read(entry.path().string());
  }
  return files;
}

void RemoveMp3s(const ScopedTempDir& dir) {
  std::vector<fs::path> mp3s;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
    if (entry.path().extension() == ".mp3") mp3s.push_back(entry.path());
  for (const fs::path& mp3 : mp3s) fs::remove(mp3);
}

// A batch of good and bad sources of different lengths, so that files finish out of order.
void WriteBatch(const ScopedTempDir& dir) {
  fs::create_directory(dir.File("sub"));
  dir.Write("a.wav", WavBytes({.frames = 44100 * 3}));
  dir.Write("b.wav", "not a wave file");
  dir.Write("c.wav", WavBytes({.channels = 1, .frames = 22050}));
  std::string adpcm = WavBytes({.frames = 4410});
  adpcm[20] = 2;  // format code 2 (ADPCM)
  dir.Write("d.wav", adpcm);
  dir.Write("e.wav", WavBytes({.sampleRate = 32000, .bitsPerSample = 8, .frames = 32000}));
  dir.Write("sub/f.wav", WavBytes({.frames = 44100 * 2}));
  dir.Write("g.flac", FlacBytes({.frames = 44100 * 2, .comments = {{"TITLE", "Café"}}}));
  dir.Write("sub/h.flac", FlacBytes({.channels = 1, .bitsPerSample = 24, .frames = 30000}));
}

// Runs korven twice on the same folder, one file at a time and with /jN, and compares what
// both print and write.
void ExpectSameAsOneAtATime(const ScopedTempDir& dir, std::vector<std::string> args,
                            const char* jobs) {
  KorvenResult single = RunKorven(args, "", dir.path());
  std::map<std::string, std::string> singleFiles = Files(dir);
  RemoveMp3s(dir);
  args.insert(args.begin(), jobs);
  KorvenResult parallel = RunKorven(args, "", dir.path());
  EXPECT_EQ(parallel.exitCode, single.exitCode);
  EXPECT_EQ(NormalizeBatchOutput(parallel.out), NormalizeBatchOutput(single.out));
  EXPECT_TRUE(Files(dir) == singleFiles) << "the files differ after " << jobs;
}

TEST(ParallelBatch, PrintsAndWritesWhatOneAtATimeDoes) {
  ScopedTempDir dir;
  WriteBatch(dir);
  for (const char* jobs : {"/j4", "/j2", "/j"}) {
    SCOPED_TRACE(jobs);
    ExpectSameAsOneAtATime(dir, {"/nologo", "/ai", "*.wav;*.flac;sub/*"}, jobs);
    RemoveMp3s(dir);
  }
  // The reports of the results, read after each worker's tag copy, in list order too.
  ExpectSameAsOneAtATime(dir, {"/nologo", "/ai", "/ao", "*.wav;*.flac;sub/*"}, "/j4");
}

TEST(ParallelBatch, FilesWithOneTargetAreWrittenOneAfterTheOther) {
  // With an absolute target every file has the same one: the last file's MP3 stays.
  ScopedTempDir dir;
  WriteBatch(dir);
  ExpectSameAsOneAtATime(dir, {"/nologo", "a.wav;c.wav;sub/f.wav;e.wav", dir.File("out.mp3")},
                         "/j4");
}

TEST(ParallelBatch, FailedFlacDecodeEndsTheProcessAfterTheFilesBeforeIt) {
  // The files after the broken one are stopped and leave nothing; the ones before finish.
  ScopedTempDir dir;
  dir.Write("a.wav", WavBytes({.frames = 44100}));
  dir.Write("b.flac", "not a FLAC file at all");
  dir.Write("c.wav", WavBytes({.frames = 44100 * 20}));
  dir.Write("d.flac", FlacBytes({.frames = 44100 * 20}));
  ExpectSameAsOneAtATime(dir, {"/nologo", "a.wav;b.flac;c.wav;d.flac"}, "/j4");
}

TEST(ParallelBatch, StopLeavesOnlyCompleteFiles) {
  SKIP_ON_WINDOWS(kSignals);
#if !defined(_WIN32)
  // A stop while the first file is encoded, and one after the short first file has printed.
  struct Row {
    const char* waitFor;
    int frames;
  } rows[] = {{"%\r", 44100 * 30}, {"MP3 size", 44100 / 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.waitFor);
    ScopedTempDir dir;
    dir.Write("a.wav", WavBytes({.frames = row.frames}));
    for (const char* name : {"b.wav", "c.wav", "d.wav", "e.wav"})
      dir.Write(name, WavBytes({.frames = 44100 * 30}));
    std::map<std::string, std::string> sources = Files(dir);
    KorvenProcess process({"/nologo", "/j3", "*.wav"}, KorvenProcess::Mode::kPipes, dir.path());
    ASSERT_TRUE(process.WaitForOutput(row.waitFor));
    process.Signal(SIGINT);
    KorvenResult result = process.Finish();
    EXPECT_EQ(result.exitCode, 254);
    EXPECT_NE(result.out.find("Failed, code 1: Aborted by the user\r\n"), std::string::npos);
    // The sources unchanged, no partial MP3; a.mp3 only when its block was printed whole.
    std::map<std::string, std::string> after = Files(dir);
    bool finished = result.out.find("MP3 size") != std::string::npos;
    EXPECT_EQ(after.count("a.mp3"), finished ? 1u : 0u);
    after.erase("a.mp3");
    EXPECT_TRUE(after == sources);
  }
#endif
}

// The batch's percentage counts the whole batch from the start: short files finishing first
// and a long one starting after them never make it step back, and it ends at most at 100.
TEST(ParallelBatch, PercentageNeverGoesBack) {
  ScopedTempDir dir;
  dir.Write("a.wav", WavBytes({.frames = 44100}));
  dir.Write("b.flac", FlacBytes({.frames = 44100}));
  dir.Write("c.wav", WavBytes({.frames = 44100}));
  dir.Write("d.flac", FlacBytes({.frames = 44100 * 20}));
  // Long enough for several 200 ms ticks of the batch percentage on a fast, idle machine.
  dir.Write("e.wav", WavBytes({.frames = 44100 * 120}));
  KorvenResult result = RunKorven({"/nologo", "/j2", "*.*"}, "", dir.path());
  EXPECT_EQ(result.exitCode, 0);
  // The batch's percentages stand alone between carriage returns; a file's own are recorded
  // into its block, which ends in a line break.
  static const std::regex percent(R"((?:^|\r|\n)(\d+)%\r)");
  std::vector<int> shown;
  for (std::sregex_iterator it(result.out.begin(), result.out.end(), percent), end; it != end;
       ++it)
    shown.push_back(std::stoi((*it)[1]));
  ASSERT_GE(shown.size(), 3u) << result.out;
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_LE(shown[i - 1], shown[i]) << result.out;
  EXPECT_LE(shown.back(), 100);
}

}  // namespace
