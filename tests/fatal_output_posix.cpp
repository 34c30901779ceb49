#include "tests/fatal_output.h"

#include <gtest/gtest.h>

#include "tests/pseudo_terminal.h"
#include "tests/temp_dir.h"

std::string FatalOutput(const std::function<void()>& fail) {
  ScopedTempDir dir;
  const std::string path = dir.File("fatal.txt");
  WriteFile out(path);
  // Fork without re-running the binary, so that the child writes into this file.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        ScopedRedirect redirect(out.fd());
        fail();
      },
      testing::ExitedWithCode(1), "");
  GTEST_FLAG_SET(death_test_style, style);
  return ScopedTempDir::Read(path);
}
