/*
 * Checks the word wrapping of String by comparing whole results with literal texts. Each row of
 * the table is wrapped once as 8-bit text and once widened to 16-bit, so both forms must break at
 * the same places. A second test covers a break of one character and breaks of no length.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/string.h"

namespace {

TEST(WordWrap, BreaksLinesAsTheRulesSay) {
  const struct {
    const char* text;
    int32_t width;
    const char* wrapped;
  } cases[] = {
      {"aaaa bbbb cccc", 10, "aaaa bbbb \r\ncccc"},
      {"abcdefghijklmno", 10, "abcdefghij\r\nklmno"},
      {"abcdefghij", 10, "abcdefghij"},
      {"abcd efgh", 4, "abcd \r\nefgh"},    // a blank just after the window stays on the line
      {"End.  Next", 4, "End.  \r\nNext"},  // two blanks after a full stop stay together
      {"End. Next", 4, "End. \r\nNext"},
      {"well-known words", 8, "well-\r\nknown \r\nwords"},
      {"a\\b\\cdefgh", 5, "a\\b\\\r\ncdefg\r\nh"},
      {"abc\r\ndefghijklmnop", 10, "abc\r\ndefghijklm\r\nnop"},
      {"ab\n\rcdefgh", 4, "ab\n\rcdef\r\ngh"},
      {"ab\n\ncdefgh", 4, "ab\n\ncdef\r\ngh"},
      {"abcd\r\nefgh", 4, "abcd\r\nefgh"},  // the text's own line end is not doubled
      {"abc", 0, "abc"},
      {"abc", -1, "abc"},
      {"abc", 2147483647, "abc"},
      {"", 3, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " at " << c.width);
    String narrow(c.text);
    narrow.WordWrapA(c.width, "\r\n");
    EXPECT_STREQ(narrow.TextA(), c.wrapped);

    String wide(c.text);
    wide.WidenInPlace();
    wide.WordWrapW(c.width, u"\r\n");
    String expected(c.wrapped);
    expected.WidenInPlace();
    EXPECT_TRUE(wide.Equals(expected));
  }
}

TEST(WordWrap, OtherLineBreaks) {
  String text(u"aaaa bbbb cccc");
  // The blank at index 4 belongs to the first line, so the break goes in at 5, and the next line
  // is measured from after it.
  text.WordWrapW(5, u"|");
  EXPECT_TRUE(text.EqualsW(u"aaaa |bbbb |cccc"));
  // An empty break has nothing to insert, so the text keeps the breaks it has.
  text.WordWrapW(5, u"");
  EXPECT_TRUE(text.EqualsW(u"aaaa |bbbb |cccc"));
  String narrow("aaaa bbbb");
  // A null break must act like an empty one.
  narrow.WordWrapA(5, nullptr);
  EXPECT_STREQ(narrow.TextA(), "aaaa bbbb");
}

}  // namespace
