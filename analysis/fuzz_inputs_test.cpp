// The regression files kept from findings of the analysis fuzz target, which must analyse
// cleanly.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/analysis_test_support.h"

using namespace analysis_test;

namespace {

namespace fs = std::filesystem;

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
