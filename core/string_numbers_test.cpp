/*
 * Checks integer reading and writing through tables of inputs and expected results. The parsing
 * tests compare the value as well as how far the cursor or index moved, because a caller can
 * continue reading from there. The pair test covers success and failure from a given start index.
 * The last test formats 64-bit values and then groups digits inside longer texts.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/string.h"
#include "core/text_functions.h"

namespace {

constexpr int32_t kMissing = INT32_MIN;

TEST(StringNumbers, ToIntReadsLeadingInteger) {
  // The rows show the default reading: a leading blank stops it, text after the digits is ignored,
  // and 4294967297 wraps to 1.
  const struct {
    const char16_t* text;
    int32_t value;
  } cases[] = {
      {u"320", 320}, {u"-5", -5}, {u"12abc", 12}, {u"abc", 0}, {u" 5", 0},
      {u"", 0},      {u"+7", 7},  {u"44.1", 44},  {u"-", 0},   {u"4294967297", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::u16string(c.text).size());
    EXPECT_EQ(String(c.text).ToIntW(), c.value);
  }
  EXPECT_EQ(String().ToIntW(), 0);
}

TEST(StringNumbers, ParseIntFlags) {
  const struct {
    const char16_t* text;
    uint32_t flags;
    int32_t value;
    // The number of code units by which the cursor has to move, including blanks, a sign and
    // commas that the flags let pass.
    int32_t consumed;
  } cases[] = {
      {u" 12 ,x", 0, 0, 0},
      {u" 12 ,x", kParseSkipLeadingBlanks, 12, 3},
      {u" 12 ,x", kParseSkipLeadingBlanks | kParseSkipTrailingBlanks, 12, 4},
      {u" 12 ,x", kParseSkipLeadingBlanks | kParseSkipTrailingBlanks | kParseTrailingComma, 12, 5},
      {u"12, 3", kParseTrailingComma | kParseSkipTrailingBlanks, 12, 4},
      {u"12, 3", kParseTrailingComma, 12, 3},
      {u"12 ,3", kParseTrailingComma, 12, 2},  // the comma must follow directly
      {u"-5", kParseNoSign, 0, 0},
      {u"-5", kParseNoSign | kParseMissingIsMin, kMissing, 0},
      {u"-x", 0, 0, 1},  // without digits the cursor stays after the sign
      {u"\t\r\n -x", kParseSkipLeadingBlanks | kParseMissingIsMin, kMissing, 5},
      {u"-x,", kParseTrailingComma, 0, 1},
      {u"1,234,567", kParseDigitCommas, 1234567, 9},
      {u"1,234,567", 0, 1, 1},
      {u"12,", kParseDigitCommas, 12, 2},
      {u"12,", kParseDigitCommas | kParseTrailingComma, 12, 3},
      {u"+2147483648", 0, kMissing, 11},  // 32-bit accumulation without overflow check
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "flags " << c.flags << " length " << std::u16string(c.text).size());
    const char16_t* cursor = c.text;
    EXPECT_EQ(ParseIntW(cursor, c.flags), c.value);
    EXPECT_EQ(cursor - c.text, c.consumed);
  }
  const char* bytes = "000123  ";
  EXPECT_EQ(ParseIntA(bytes), 123);
  EXPECT_STREQ(bytes, "  ");
  // The parser takes the cursor by reference, so null has to be passed in a variable; with the
  // flag it reads as missing.
  const char* none = nullptr;
  EXPECT_EQ(ParseIntA(none, kParseMissingIsMin), kMissing);
}

TEST(StringNumbers, ParseAtIndexAndPairs) {
  String text(u"a-12b");
  // Index 1 is the minus sign; "-12" moves it by 3 to the 'b', where the next call finds no digits
  // and stays.
  int32_t index = 1;
  EXPECT_EQ(text.ParseIntAtW(index), -12);
  EXPECT_EQ(index, 4);
  EXPECT_EQ(text.ParseIntAtW(index), 0);  // no digits
  EXPECT_EQ(index, 4);
  // One below the start, the end itself and one past it: the text has 5 characters, so 5 is
  // already outside.
  for (int32_t outside : {-1, 5, 6}) {
    index = outside;
    EXPECT_EQ(text.ParseIntAtW(index), kMissing);
  }

  const struct {
    const char16_t* text;
    int32_t index;
    bool ok;
    int32_t first, second;
  } pairs[] = {
      {u"128,320", 0, true, 128, 320},
      {u"range128,320", 5, true, 128, 320},
      {u" 128 ,\t320 x", 0, true, 128, 320},
      {u",320", 0, true, 0, 320},
      {u"-1,-2", 0, true, -1, -2},
      {u"128,", 0, false, 128, 0},
      {u"128", 0, false, 128, 0},
      {u"128;320", 0, false, 128, 0},
      {u"", 0, false, 0, 0},
  };
  for (const auto& c : pairs) {
    SCOPED_TRACE(std::u16string(c.text).size());
    int32_t first = 0, second = 0;
    EXPECT_EQ(String(c.text).ParsePairW(first, second, u',', c.index), c.ok);
    // After a failure the outputs are not compared, so the numbers in the failing rows are not
    // checked.
    if (c.ok) {
      EXPECT_EQ(first, c.first);
      EXPECT_EQ(second, c.second);
    }
  }
}

TEST(StringNumbers, DecimalTextAndThousands) {
  // The lowest 64-bit value has no positive counterpart, so code that negated first would fail
  // here.
  EXPECT_TRUE(String::FromInt64W(INT64_MIN).EqualsW(u"-9223372036854775808"));
  EXPECT_TRUE(String::FromInt64W(12345).EqualsW(u"12345"));
  const struct {
    int64_t value;
    const char16_t* text;
  } cases[] = {
      {0, u"0"},
      {1234, u"1234"},
      {12345, u"12,345"},
      {-1234567, u"-1,234,567"},
      {1000000, u"1,000,000"},
      {INT64_MAX, u"9,223,372,036,854,775,807"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_TRUE(String::FormatIntW(c.value).EqualsW(c.text));
  }

  const struct {
    const char16_t* before;
    bool fourDigits;
    const char16_t* after;
  } texts[] = {
      {u"1234", true, u"1,234"},
      {u"123", true, u"123"},
      {u"x 1,2345.678 y", false, u"x 12,345.678 y"},  // old commas go, the number ends at "."
      {u"size 123456 bytes", false, u"size 123,456 bytes"},
      {u"no digits, here", false, u"no digits, here"},
      {u"", false, u""},
  };
  for (const auto& c : texts) {
    // The grouping changes the string in place, so a row starts from its own copy.
    String text(c.before);
    text.AddThousandsW(c.fourDigits);
    EXPECT_TRUE(text.EqualsW(c.after)) << std::u16string(c.before).size();
  }
}

}  // namespace
