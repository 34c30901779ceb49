// korven-analyze, run as a program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/analysis_test_support.h"
#include "tests/korven_process.h"

using namespace analysis_test;

namespace {

// Runs the built program with cwd as its working directory, so tests can pass bare file names and
// expect the same names in the output. Input is closed at once because nothing is fed to it.
KorvenResult RunAnalyze(const std::vector<std::string>& args, const std::string& cwd) {
  KorvenProcess process(args, KorvenProcess::Mode::kPipes, cwd,
                        std::string(KORVEN_BIN_DIR) + "/korven-analyze");
  process.CloseInput();
  return process.Finish();
}

// The expected text is built with the same Report helper that other tests use, so this test pins
// headings, names and order rather than the report's contents.
TEST(KorvenAnalyze, PrintsTheTargetReportOfEachFileInOrder) {
  ScopedTempDir dir;
  const std::string a = EncodeMp3({});
  // Leading junk, another sample rate and a blank in the name make the second report differ from
  // the first, so swapped or repeated reports would show.
  const std::string b = "JUNK" + EncodeMp3({.sampleRate = 22050, .kbps = 64});
  dir.Write("a.mp3", a);
  dir.Write("b b.mp3", b);
  const std::string heading = "\r\nTARGET DETAILS\r\n";
  const std::string both =
      heading + Report(a, nullptr, u"a.mp3") + heading + Report(b, nullptr, u"b b.mp3");

  KorvenResult result = RunAnalyze({"a.mp3", "b b.mp3"}, dir.path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, both);
  EXPECT_EQ(result.err, "");

  // A missing file is named in its report; the exit code tells that a file could not be read.
  result = RunAnalyze({"a.mp3", "gone.mp3", "b b.mp3"}, dir.path());
  EXPECT_EQ(result.exitCode, 1);
  // The error goes to standard output in the file's place, and the file after it is still
  // reported.
  EXPECT_EQ(result.out, heading + Report(a, nullptr, u"a.mp3") + heading +
                            "                  File: gone.mp3\r\nError - file does not exist.\r\n" +
                            heading + Report(b, nullptr, u"b b.mp3"));
  EXPECT_EQ(result.err, "");
}

TEST(KorvenAnalyze, UnreadableFilesAndUsage) {
  ScopedTempDir dir;
  // A folder exists but can't be read as a file, which takes a different path from a missing one:
  // the report shows 0 bytes and the reason goes to standard error.
  std::filesystem::create_directory(dir.path() / "folder");
  KorvenResult result = RunAnalyze({"folder"}, dir.path());
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out,
            "\r\nTARGET DETAILS\r\n                  File: folder\r\n"
            "                  Size: 0 bytes\r\n");
  // Only the start is compared, since the reason after it is not fixed by this test.
  EXPECT_EQ(result.err.rfind("korven-analyze: folder: ", 0), 0u) << result.err;

  // Without arguments the usage is an error, on standard error with exit code 2; when asked for
  // with --help it is ordinary output with 0.
  result = RunAnalyze({}, dir.path());
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "usage: korven-analyze FILE...\n");

  result = RunAnalyze({"--help"}, dir.path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "usage: korven-analyze FILE...\n");
}

}  // namespace
