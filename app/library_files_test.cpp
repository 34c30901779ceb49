// Where library runs write, through the real program: a FLAC source's intermediate file hidden
// beside its MP3 (never in the source tree, never a source of another run, removed by a later
// run once a killed one left it), and runs that count their files going on past a damaged one.
#include <gtest/gtest.h>

#include <signal.h>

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

// Writes bytes to name in dir, making its folders.
std::string Put(const ScopedTempDir& dir, const std::string& name, const std::string& bytes) {
  fs::create_directories(fs::path(dir.File(name)).parent_path());
  return dir.Write(name, bytes);
}

#if !defined(_WIN32)
// The long FLAC file as a source of the library, under name.
std::string PutLongFlac(const ScopedTempDir& dir, const std::string& name) {
  fs::create_directories(fs::path(dir.File(name)).parent_path());
  fs::copy_file(LongFlacPath(), dir.File(name));
  return dir.File(name);
}
#endif

TEST(LibraryFiles, IntermediateFileIsHiddenBesideTheMp3) {
  SKIP_ON_WINDOWS(kSignals);
#if !defined(_WIN32)
  struct Row {
    const char* name;
    std::vector<std::string> args;  // after the source
    std::string mp3Folder;          // where the MP3 and the hidden intermediate file go
  };
  const std::vector<Row> rows = {
      {"folder target", {"lib/a.flac", "out/"}, "out"},
      {"list without a target", {"/list", "-"}, "lib"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScopedTempDir dir;
    PutLongFlac(dir, "lib/a.flac");
    std::vector<std::string> args = {"/nologo"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    KorvenProcess run(args, KorvenProcess::Mode::kPipes, dir.path());
    if (args[1] == "/list") {
      run.Write("lib/a.flac\n");
      run.CloseInput();
    }
    ASSERT_TRUE(run.WaitForOutput("%\r"));
    // While it decodes: the intermediate file hides beside the MP3 it is for.
    std::vector<std::string> expected = {".a.mp3.partial.wav"};
    if (row.mp3Folder == "lib") expected.push_back("a.flac");
    EXPECT_EQ(ScopedTempDir::Names(dir.path() / row.mp3Folder), expected);
    if (row.mp3Folder != "lib") {
      EXPECT_EQ(ScopedTempDir::Names(dir.path() / "lib"), std::vector<std::string>{"a.flac"});
    }
    // Another run's wildcard over that folder does not take it for a source.
    KorvenResult other = RunKorven({"/nologo", row.mp3Folder + "/*.wav"}, "", dir.path());
    EXPECT_EQ(other.exitCode, 255) << other.out;
    EXPECT_NE(other.out.find("does not match any files."), std::string::npos) << other.out;
    // A stop during the decode ends the process, and the intermediate file goes with it.
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Finish().exitCode, 1);
    EXPECT_EQ(ScopedTempDir::Names(dir.path() / "lib"), std::vector<std::string>{"a.flac"});
    if (row.mp3Folder != "lib") {
      EXPECT_EQ(ScopedTempDir::Names(dir.path() / row.mp3Folder), std::vector<std::string>{});
    }
  }
#endif
}

// A run killed while it decodes leaves its hidden intermediate file: no list or wildcard takes
// it for a source, and the next run that converts the source removes it.
TEST(LibraryFiles, KilledRunsIntermediateFileIsRemovedByTheNextRun) {
  SKIP_ON_WINDOWS(kSignals);
#if !defined(_WIN32)
  ScopedTempDir dir;
  PutLongFlac(dir, "lib/long.flac");
  KorvenProcess run({"/nologo", "lib/long.flac", "out/"}, KorvenProcess::Mode::kPipes,
                    dir.path());
  ASSERT_TRUE(run.WaitForOutput("%\r"));
  run.Signal(SIGKILL);
  run.Finish();
  ASSERT_EQ(ScopedTempDir::Names(dir.path() / "out"),
            std::vector<std::string>{".long.mp3.partial.wav"});
  KorvenResult listed =
      RunKorven({"/nologo", "/list", "-"}, "out/.long.mp3.partial.wav\n", dir.path());
  EXPECT_EQ(listed.exitCode, 0) << listed.out;
  EXPECT_EQ(ScopedTempDir::Names(dir.path() / "out"),
            std::vector<std::string>{".long.mp3.partial.wav"});

  // The next run of the same source: a short one now, so that it finishes soon.
  fs::remove(dir.File("lib/long.flac"));
  Put(dir, "lib/long.flac", FlacBytes({.frames = 4410}));
  KorvenResult again = RunKorven({"/nologo", "lib/long.flac", "out/"}, "", dir.path());
  EXPECT_EQ(again.exitCode, 0) << again.out;
  EXPECT_EQ(ScopedTempDir::Names(dir.path() / "out"), std::vector<std::string>{"long.mp3"});
  EXPECT_EQ(ScopedTempDir::Names(dir.path() / "lib"), std::vector<std::string>{"long.flac"});
#endif
}

// /kif keeps the intermediate file in its usual place beside the source.
TEST(LibraryFiles, KeptIntermediateFileStaysBesideTheSource) {
  ScopedTempDir dir;
  Put(dir, "lib/a.flac", FlacBytes({.frames = 4410}));
  KorvenResult result = RunKorven({"/nologo", "/kif", dir.File("lib/a.flac"), dir.File("out/")}, "", dir.path());
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_EQ(ScopedTempDir::Names(dir.path() / "lib"),
            (std::vector<std::string>{"a.flac", "a.wav"}));
  EXPECT_EQ(ScopedTempDir::Names(dir.path() / "out"), std::vector<std::string>{"a.mp3"});
}

// With /summary a damaged FLAC is one failed file among good ones: its reason line, the others
// converted, the summary listing it, exit code 3; one at a time and with /j2 alike.
TEST(LibraryFiles, SummaryRunGoesOnPastADamagedFlac) {
  for (const char* jobs : {"/j1", "/j2"}) {
    SCOPED_TRACE(jobs);
    ScopedTempDir dir;
    Put(dir, "lib/1.flac", FlacBytes({.frames = 4410}));
    std::string damaged = FlacBytes({.frames = 44100});
    for (size_t i = damaged.size() / 2; i < damaged.size() / 2 + 3000; ++i) damaged[i] = '\x55';
    const std::string bad = Put(dir, "lib/2.flac", damaged);
    Put(dir, "lib/3.wav", WavBytes({.frames = 4410}));
    KorvenResult result =
        RunKorven({"/nologo", jobs, "/summary", dir.File("lib/*.flac") + ";*.wav", dir.File("out/")},
                  "", dir.path());
    EXPECT_EQ(result.exitCode, 3) << result.out;
    std::string shown = NormalizeBatchOutput(result.out);
    EXPECT_NE(shown.find("Failed to decode FLAC.\r\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Summary: 2 converted, 0 passed over, 1 failed\r\nFailed: " + bad +
                         "\r\n"),
              std::string::npos)
        << shown;
    EXPECT_EQ(ScopedTempDir::Names(dir.path() / "out"),
              (std::vector<std::string>{"1.mp3", "3.mp3"}));
  }
}

}  // namespace
