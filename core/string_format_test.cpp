/*
 * Checks that formatting builds new strings, assigns and appends in both widths, with the returned
 * counts covering just the added text when appending. A second test feeds texts longer than the
 * working buffer to confirm the cut.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/string.h"

namespace {

TEST(StringFormat, BuildsAssignsAndAppends) {
  EXPECT_STREQ(String::FormatA("%s=%I64d", "n", int64_t{-7}).TextA(), "n=-7");
  EXPECT_TRUE(String::FormatW(u"Tag version: %s", u"ID3v2.3.0").EqualsW(u"Tag version: ID3v2.3.0"));

  String text("old");
  EXPECT_EQ(text.AssignFormatA("[%s]", text.TextA()), 5);  // an argument inside the string itself
  EXPECT_STREQ(text.TextA(), "[old]");
  EXPECT_EQ(text.AppendFormatA("%d%%", 50), 3);
  EXPECT_STREQ(text.TextA(), "[old]50%");

  String wide(u"a");
  // The accented letter is a single UTF-16 unit, so the two arguments add 2.
  EXPECT_EQ(wide.AppendFormatW(u"%c%s", u'\u00e9', u"z"), 2);
  EXPECT_TRUE(wide.EqualsW(u"a\u00e9z"));
  EXPECT_EQ(wide.AppendFormatW(u""), 0);
  EXPECT_TRUE(wide.EqualsW(u"a\u00e9z"));
}

TEST(StringFormat, ResultIsCutAtTheWorkingBuffer) {
  std::string long8(70000, 'x');
  String narrow = String::FormatA("%s", long8.c_str());
  EXPECT_EQ(narrow.length, String::kFormatBufferChars - 1);
  std::u16string long16(70000, u'y');
  String wide = String::FormatW(u"%s", long16.c_str());
  EXPECT_EQ(wide.CountW(), String::kFormatBufferChars - 1);
}

}  // namespace
