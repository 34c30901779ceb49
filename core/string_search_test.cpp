/*
 * Checks String's searches in 8-bit and 16-bit text: patterns, single characters, character sets
 * and their complements, forward and backward. The two tables run their rows through FindA and
 * FindW, and the flag constants combine with "|", so a row can ask for whole words and the end of
 * the match together. Positions count characters from the start of the whole text, whatever the
 * start argument, and -1 means that nothing was found.
 */
#include <gtest/gtest.h>

#include "core/string.h"

namespace {

constexpr uint32_t kNoCase = String::kFindNoCase;
constexpr uint32_t kWord = String::kFindWholeWord;
constexpr uint32_t kAny = String::kFindAnyChar;
constexpr uint32_t kQuoted = String::kFindSkipQuoted;
constexpr uint32_t kBack = String::kFindBackward;
constexpr uint32_t kEnd = String::kFindEnd;
constexpr uint32_t kSet = String::kFindCharSet;
constexpr uint32_t kHigh = String::kFindHighIsWord;

TEST(StringSearch, FindAFlags) {
  // The byte E9 before "cat" is a word boundary by default but a word character with kHigh, so the
  // same text gives 1 and then -1. Its literal is split because the hex escape would otherwise
  // take in the "ca" of "cat".
  const struct {
    const char* text;
    const char* pattern;
    int32_t start;
    uint32_t flags;
    int32_t found;
  } cases[] = {
      {"hello world", "world", 0, 0, 6},
      {"hello world", "World", 0, 0, -1},
      {"Hello WORLD", "world", 0, kNoCase, 6},
      {"cat concat cat", "cat", 1, 0, 7},
      {"cat concat cat", "cat", 1, kWord, 11},
      {"cat_x cat", "cat", 0, kWord, 6},
      {"\xE9"
       "cat",
       "cat", 0, kWord, 1},
      {"\xE9"
       "cat",
       "cat", 0, kWord | kHigh, -1},
      {"abcXdef", "c?d", 0, kAny, 2},
      {"abcXdef", "c?d", 0, 0, -1},
      {"\"abc\" abc", "abc", 0, kQuoted, 6},
      {"\"abc abc", "abc", 0, kQuoted, -1},
      {"\"abc\" abc", "abc", 0, 0, 1},
      {"abcabc", "abc", 2147483647, kBack, 3},
      {"abcabc", "abc", 2, kBack, 0},
      {"abcabc", "abc", -1, kBack, 0},  // a negative start is 0
      {"abc \"abc\"xyz", "abc", 2147483647, kBack | kQuoted, 0},
      {"abcabc", "bc", 2, kEnd, 6},
      {"path/to:file", ":/", 0, kSet, 4},
      {"path/to:file", ":/", 5, kSet | kEnd, 8},
      {"abcabc", "abc", -5, 0, 0},
      {"abc", "abcd", 0, 0, -1},
      {"abc", "", 0, 0, -1},
      {"", "a", 0, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " / " << c.pattern << " flags " << c.flags);
    // The huge count leaves the end of the pattern to its zero terminator.
    EXPECT_EQ(String(c.text).FindA(c.pattern, 2147483647, c.start, c.flags), c.found);
  }
  EXPECT_EQ(String("abc").FindA(nullptr), -1);
  EXPECT_EQ(String().FindA("a"), -1);
  // Binary bytes with zeros before the tag text.
  String bytes("\0\0LYRICSBEGINx", 14);
  // The fourteen bytes are two zeros, eleven letters and the "x"; the search goes by the stored
  // length, so the zeros do not end the text.
  EXPECT_EQ(bytes.FindA("LYRICSBEGIN"), 2);
}

TEST(StringSearch, FindWFlags) {
  // U+0178 and U+00FF are a case pair whose upper half lies outside Latin-1, so folding them takes
  // more than a fixed offset.
  const struct {
    const char16_t* text;
    const char16_t* pattern;
    int32_t start;
    uint32_t flags;
    int32_t found;
  } cases[] = {
      {u"x\u00c9COLE", u"\u00e9cole", 0, kNoCase, 1},
      {u"x\u00c9COLE", u"\u00e9cole", 0, 0, -1},
      {u"\u0178", u"\u00ff", 0, kNoCase, 0},
      {u"a.wav b.WAV", u".wav", 3, kNoCase, 7},
      {u"\u00e9cat cat", u"cat", 0, kWord, 1},  // only ASCII letters are word characters
      {u"xcat cat", u"cat", 0, kWord | kEnd, 8},
      {u"\"a;b\";c", u";", 0, kQuoted, 5},
      {u"a?c", u"???", 0, kAny, 0},
      {u"C:\\dir\\file", u"\\/", 2147483647, kSet | kBack, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " start " << c.start);
    EXPECT_EQ(String(c.text).FindW(c.pattern, 2147483647, c.start, c.flags), c.found);
  }
  EXPECT_EQ(String(u"abcabc").FindW(u"cab", 2), 2);  // explicit count
}

TEST(StringSearch, FindCharForwardAndBackward) {
  String text(u"a\"b;c\";d;\u00ff");
  EXPECT_EQ(text.FindCharW(u';'), 3);
  EXPECT_EQ(text.FindCharW(u';', 0, kQuoted), 6);  // the ";" between quotes is skipped
  EXPECT_EQ(text.FindCharW(u';', 9), -1);
  // With kEnd a miss gives the length of the text, here 10, instead of -1.
  EXPECT_EQ(text.FindCharW(u'x', 0, kEnd), 10);
  EXPECT_EQ(text.FindCharW(u'\u0178', 0, kNoCase), 9);
  EXPECT_EQ(text.FindCharW(u'B', 0, kNoCase), 2);
  EXPECT_EQ(String(u"\"ab").FindCharW(u'a', 0, kQuoted), -1);  // an unclosed quote runs to the end

  // Without a start the backward search begins at the end.
  EXPECT_EQ(text.FindCharReverseW(u';'), 8);
  EXPECT_EQ(text.FindCharReverseW(u';', 5, kQuoted), -1);
  EXPECT_EQ(text.FindCharReverseW(u';', 5), 3);
  // A negative start finds nothing here although "a" stands at 0, whereas FindA with kBack takes
  // such a start as 0.
  EXPECT_EQ(text.FindCharReverseW(u'a', -1), -1);

  String narrow("a/b/C");
  EXPECT_EQ(narrow.FindCharA('/'), 1);
  EXPECT_EQ(narrow.FindCharA('c', 0, kNoCase), 4);
  EXPECT_EQ(narrow.FindCharA('x', 2, kEnd), 5);
  EXPECT_EQ(narrow.FindCharReverseA('/'), 3);
  EXPECT_EQ(narrow.FindCharReverseA('/', 2), 1);
  EXPECT_EQ(String().FindCharA('a', 0, kEnd), 0);
}

TEST(StringSearch, SetsAndComplements) {
  String path(u"a:b/c");
  EXPECT_EQ(path.FindAnyOfW(u"/:"), 1);
  EXPECT_EQ(path.FindAnyOfW(u"/:", 2), 3);
  // An empty or null set matches no character.
  EXPECT_EQ(path.FindAnyOfW(u""), -1);
  EXPECT_EQ(path.FindAnyOfW(nullptr), -1);
  EXPECT_EQ(path.FindAnyOfW(u"a", 5), -1);

  EXPECT_EQ(String(u"  \tx ").FindFirstNotOfW(u" \t"), 3);
  EXPECT_EQ(String(u"   ").FindFirstNotOfW(u" "), -1);
  String withZero(u"  \0x", 4);
  EXPECT_EQ(withZero.FindFirstNotOfW(u" "), -1);  // stops at the zero unit
  EXPECT_EQ(String("xxyz").FindFirstNotOfA("x"), 2);
  EXPECT_EQ(String("xxyz").FindFirstNotOfA("x", 3), 3);
  EXPECT_EQ(String("xx").FindFirstNotOfA("x"), -1);
}

}  // namespace
