// The analysis fuzz target's inputs: the seed corpus made here, and the regression files kept
// from fuzzer findings, which must analyse cleanly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/analysis_test_support.h"

using namespace analysis_test;

namespace {

namespace fs = std::filesystem;

// Writes the seed corpus of the analyze_file fuzz target into $KORVEN_FUZZ_SEEDS/analyze_file
// (fuzz/run.sh sets it); skipped otherwise.
TEST(FuzzSeeds, WritesTheAnalysisCorpus) {
  const char* root = std::getenv("KORVEN_FUZZ_SEEDS");
  if (root == nullptr) GTEST_SKIP() << "KORVEN_FUZZ_SEEDS is not set";
  const fs::path dir = fs::path(root) / "analyze_file";
  fs::create_directories(dir);
  const std::string cbr = EncodeMp3(
      {.sampleRate = 22050, .mode = kMonoMode, .kbps = 32, .infoFrame = false, .seconds = 0.3});
  const std::string vbr = EncodeMp3({.vbr = true, .seconds = 0.3});
  const std::string tagged = Id3v2Tag(3, 0, 20) + cbr + ApeTag(true) + Lyrics3v1Tag("la") +
                             Lyrics3v2Tag("LYR00002la") + Id3v1Tag({.title = "Seed", .genre = 17});
  for (const auto& [name, bytes] : {std::pair{"cbr.mp3", cbr}, std::pair{"vbr_xing_lame.mp3", vbr},
                                    std::pair{"all_tags.mp3", tagged}}) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
}

TEST(FuzzRegressions, AnalyzeFileInputsAnalyseCleanly) {
  const fs::path dir = fs::path(KORVEN_SOURCE_DIR) / "tests/fuzz_regressions/analyze_file";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no regression files";
  for (const auto& entry : fs::directory_iterator(dir)) {
    SCOPED_TRACE(entry.path().filename().string());
    bool scanned = false;
    const std::string report = Report(ScopedTempDir::Read(entry.path().string()), &scanned);
    EXPECT_TRUE(scanned);
    EXPECT_NE(report.find("              Duration: "), std::string::npos);
  }
}

}  // namespace
