/*
 * Checks IsPartialOutputName against a table of names that vary the leading dot, the extension,
 * the number suffix and the letter case.
 */
#include "files/partial_name.h"

#include <gtest/gtest.h>

#include "tests/text_helpers.h"

namespace {

TEST(PartialName, TellsTheHiddenFilesOfRunsFromSources) {
  struct Row {
    const char16_t* name;
    bool partial;
  };
  // ".partial.wav" is refused for length: without its extension 8 characters remain, and more than
  // 9 are needed.
  const Row rows[] = {
      {u".a.mp3.partial.mp3", true},    {u".a.mp3.partial-12.mp3", true},
      {u".a.mp3.partial.wav", true},    {u".a.mp3.partial.3.wav", true},
      {u".x~1a2b3c4d.partial.wav", true}, {u"a.mp3.partial.wav", false},
      {u".a.partial.flac", false},      {u".partial.wav", false},
      {u".a.wav", false},               {u".a.partial-x.wav", false},
      {u"song.wav", false},             {u".a.PARTIAL.wav", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(U8(String(row.name)));
    EXPECT_EQ(IsPartialOutputName(String(row.name)), row.partial);
  }
}

}  // namespace
