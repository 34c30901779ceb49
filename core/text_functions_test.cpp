/*
 * Checks the text functions on literals, covering null and empty input, searches in both widths
 * and the character classes. Search results are compared as pointers into the searched text, which
 * proves the position and not just the character found.
 */
#include "core/text_functions.h"

#include <gtest/gtest.h>

namespace {

TEST(TextFunctions, NullSafeMeasuresAndTests) {
  EXPECT_EQ(TextLengthA(nullptr), 0);
  EXPECT_EQ(TextLengthW(nullptr), 0);
  EXPECT_EQ(TextLengthW(u"abc"), 3);
  EXPECT_TRUE(IsEmptyA(nullptr));
  EXPECT_TRUE(IsEmptyW(u""));
  EXPECT_FALSE(IsEmptyA(" "));
  EXPECT_TRUE(IsBlankA(nullptr));
  EXPECT_TRUE(IsBlankW(u" \t\r\n"));
  EXPECT_FALSE(IsBlankW(u" x"));
  EXPECT_TRUE(EndsWithNewlineA(""));
  EXPECT_TRUE(EndsWithNewlineA(nullptr));
  EXPECT_TRUE(EndsWithNewlineW(u"a\r"));
  EXPECT_TRUE(EndsWithNewlineA("a\n"));
  // Only the last character counts, so the LF before the blank does not help.
  EXPECT_FALSE(EndsWithNewlineW(u"a\n "));
}

TEST(TextFunctions, CharacterSearches) {
  // U+00C0 stands at positions 1 and 3, so a result of wide + 1 shows that the first match wins.
  const char16_t* wide = u"x\u00c0y\u00c0";
  EXPECT_EQ(FindInTextW(wide, u'\u00c0'), wide + 1);
  EXPECT_EQ(FindInTextW(wide, u'\u00e0'), nullptr);
  EXPECT_EQ(FindInTextNoCaseW(wide, u'\u00e0'), wide + 1);
  EXPECT_EQ(FindInTextNoCaseW(wide, u'Y'), wide + 2);
  EXPECT_EQ(FindInTextW(nullptr, u'a'), nullptr);
  const char* narrow = "abC";
  EXPECT_EQ(FindInTextA(narrow, 'C'), narrow + 2);
  EXPECT_EQ(FindInTextNoCaseA(narrow, 'c'), narrow + 2);
  EXPECT_EQ(FindInTextNoCaseA(nullptr, 'c'), nullptr);

  EXPECT_EQ(IndexOfW(u"a/b/c", u'/'), 1);
  EXPECT_EQ(LastIndexOfW(u"a/b/c", u'/'), 3);
  EXPECT_EQ(IndexOfW(u"abc", u'/'), -1);
  EXPECT_EQ(LastIndexOfW(nullptr, u'/'), -1);
  EXPECT_TRUE(ContainsAnyOfW(u"a*b", u"*?"));
  EXPECT_FALSE(ContainsAnyOfW(u"ab", u"*?"));
  EXPECT_FALSE(ContainsAnyOfW(u"ab", nullptr));

  // The return value and the moved cursor are checked separately; the blank after x must not
  // matter.
  const char16_t* cursor = u" \t\r\nx ";
  EXPECT_EQ(*SkipBlanksW(cursor), u'x');
  EXPECT_EQ(*cursor, u'x');
}

TEST(TextFunctions, CharacterClasses) {
  EXPECT_EQ(ToUpperAsciiChar('y'), 'Y');
  EXPECT_EQ(ToUpperAsciiChar('Y'), 'Y');
  EXPECT_EQ(ToUpperAsciiChar(0xE9), 0xE9);
  // The low byte of 0x1079 is 'y', so a function that looked at 8 bits only would change it.
  EXPECT_EQ(ToUpperAsciiChar(0x1000 + 'y'), 0x1000 + 'y');
  for (int32_t ch : {' ', '\t', '\r', '\n'}) EXPECT_TRUE(IsBlankChar(ch));
  // The C library's isspace accepts a vertical tab; this test does not.
  EXPECT_FALSE(IsBlankChar('\v'));
  EXPECT_TRUE(IsWordCharA('_', false));
  EXPECT_TRUE(IsWordCharA('9', false));
  EXPECT_FALSE(IsWordCharA('-', true));
  EXPECT_FALSE(IsWordCharA(0xE9, false));
  EXPECT_TRUE(IsWordCharA(0xE9, true));
  EXPECT_TRUE(IsWordCharW(u'z'));
  EXPECT_FALSE(IsWordCharW(u'\u00e9'));
  EXPECT_TRUE(IsAsciiLetter('Q'));
  EXPECT_FALSE(IsAsciiLetter('@'));
}

}  // namespace
