/*
 * Opens a filled, an empty and a missing file in turn through one view, so each step also checks
 * that the bytes of the one before are gone.
 */
#include "files/file_view.h"

#include <gtest/gtest.h>

#include <string>

#include "files/file_error.h"
#include "files/path_text.h"
#include "tests/temp_dir.h"

namespace {

String Path(const std::string& utf8) {
  return PathFromUtf8(utf8.c_str());
}

TEST(FileView, ShowsTheWholeFileOrTellsWhyNot) {
  ScopedTempDir dir;
  std::string bytes(100000, '\0');
  // Runs through all 256 byte values, zero included, since 7 and 256 share no factor.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  FileView view;
  ASSERT_EQ(view.open(Path(dir.Write("a.bin", bytes))), FileError::kSuccess);
  // The length is given because the first byte is zero.
  EXPECT_EQ(std::string(view.data(), view.size()), bytes);

  // Opening again shows the other file; an empty or missing file shows nothing.
  EXPECT_EQ(view.open(Path(dir.Write("empty", ""))), FileError::kSuccess);
  EXPECT_EQ(view.size(), 0);
  EXPECT_EQ(view.open(Path(dir.File("missing"))), FileError::kNotFound);
  EXPECT_EQ(view.size(), 0);
  EXPECT_EQ(view.data(), nullptr);
}

}  // namespace
