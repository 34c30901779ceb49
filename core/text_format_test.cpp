/*
 * Checks the formatting functions by comparing their output with exact text. The helpers A and W
 * pass their arguments on to the va_list functions and return the text as a string, while the
 * overflow test calls the variadic functions with buffers of its own. Since the helpers also
 * compare the returned count with the length up to the terminator, they suit only results that fit
 * their buffer and contain no NUL.
 */
#include "core/text_format.h"

#include <gtest/gtest.h>
#include "tests/system_helpers.h"

#include <cstdint>
#include <string>

namespace {

std::string A(const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  int32_t written = VFormatToA(buffer, sizeof buffer, format, args);
  va_end(args);
  // An EXPECT, because an ASSERT returns without a value and so cannot stand in a function that
  // returns a string.
  EXPECT_EQ(written, static_cast<int32_t>(std::char_traits<char>::length(buffer)));
  return buffer;
}

std::u16string W(const char16_t* format, ...) {
  char16_t buffer[256];
  va_list args;
  va_start(args, format);
  // The size is in characters, so sizeof, which gives 512 bytes here, would be wrong.
  int32_t written = VFormatToW(buffer, 256, format, args);
  va_end(args);
  EXPECT_EQ(written, static_cast<int32_t>(std::char_traits<char16_t>::length(buffer)));
  return buffer;
}

TEST(TextFormat, ProgramFormatsIn8Bit) {
  int64_t big = 1234567890123;
  EXPECT_EQ(A("%I64d%%\r", int64_t{42}), "42%\r");
  EXPECT_EQ(A("%I64d minute%s, %I64d seconds", big, "s", int64_t{-5}),
            "1234567890123 minutes, -5 seconds");
  // A width is only a minimum: 100 keeps its three digits, while 7 below is padded to 07.
  EXPECT_EQ(A("%u.%02u", 3u, 100u), "3.100");
  EXPECT_EQ(A("%u.%02u", 3u, 7u), "3.07");
  EXPECT_EQ(A("MP3 size: %s   Compression rate: %.0f%%\r\n", "3.52 MB", 75.4),
            "MP3 size: 3.52 MB   Compression rate: 75%\r\n");
  // 1048575 / 1024 is 1023.999..., which two decimals round up to 1024.00.
  EXPECT_EQ(A("%.2f KB", 1048575.0 / 1024), "1024.00 KB");
  EXPECT_EQ(A("Requested size = %zu (0x%08zX)", size_t{1048576}, size_t{1048576}),
            "Requested size = 1048576 (0x00100000)");
  EXPECT_EQ(A("Vector<%s>[%d]\r\nmax_index = %d", "class String", 5, -1),
            "Vector<class String>[5]\r\nmax_index = -1");
  EXPECT_EQ(A("  Total samples: %llu\r\n", 18446744073709551615ull),
            "  Total samples: 18446744073709551615\r\n");
  EXPECT_EQ(A("%d:%02d %08X", 3, 5, 0xBEEFu), "3:05 0000BEEF");
  EXPECT_EQ(A("Module: %s\r\nLine: %d", "vx_core", 20189), "Module: vx_core\r\nLine: 20189");
}

TEST(TextFormat, ProgramFormatsIn16Bit) {
  EXPECT_EQ(W(u"Invalid command line parameter:\r\n%s", u"/x\u00e9"),
            u"Invalid command line parameter:\r\n/x\u00e9");
  EXPECT_EQ(W(u"ID3v2.%d.%d", 3, 0), u"ID3v2.3.0");
  EXPECT_EQ(W(u"%.1f", 3980 * 0.001), u"4.0");
  EXPECT_EQ(W(u"%I64d|%c|%5s|%-3c|", int64_t{-9000000000}, u'\u20ac', u"ab", u'z'),
            u"-9000000000|\u20ac|   ab|z  |");
}

TEST(TextFormat, TextOfTheOtherWidth) {
  // The expected bytes C3 A9 are the UTF-8 form of U+00E9, so the test holds only where 8-bit text
  // is converted as UTF-8.
  SKIP_ON_WINDOWS(kAnsiText);
  EXPECT_EQ(W(u"[%hs|%S|%s]", "\xC3\xA9", "b", u"c"), u"[\u00e9|b|c]");
  EXPECT_EQ(A("[%ls|%ws|%S|%s]", u"\u00e9", u"x", u"y", "z"), "[\xC3\xA9|x|y|z]");
  EXPECT_EQ(A("[%ls]", static_cast<const char16_t*>(nullptr)), "[(null)]");
  EXPECT_EQ(W(u"[%5hs]", "ab"), u"[   ab]");
}

TEST(TextFormat, FlagsWidthPrecisionAndSizes) {
  struct Case {
    std::string got;
    const char* want;
  };
  // The size prefixes cut the value down: 300 - 256 = 44 for hh and 70000 - 65536 = 4464 for h. A
  // negative "*" width means left-justified, so -3 gives "1  ". 1.005 has no exact binary form and
  // lies just below, hence 1.00.
  const Case cases[] = {
      {A("[%5s][%-5s][%.2s][%5.1s]", "abc", "abc", "abc", "abc"), "[  abc][abc  ][ab][    a]"},
      {A("[%*d][%-*d][%.*f]", 4, 7, 4, 7, 2, 1.005), "[   7][7   ][1.00]"},
      {A("[%*d]", -3, 1), "[1  ]"},
      {A("[%+d][% d][%05d][%#x][%o]", 5, 5, -42, 255u, 8u), "[+5][ 5][-0042][0xff][10]"},
      {A("[%hhd][%hd][%ld][%lld]", 300, 70000, -1L, INT64_MIN),
       "[44][4464][-1][-9223372036854775808]"},
      {A("[%i][%I32d][%jd][%td]", -1, 7, intmax_t{8}, ptrdiff_t{9}), "[-1][7][8][9]"},
      {A("[%e][%g][%G]", 1500.0, 0.0001, 1e20), "[1.500000e+03][0.0001][1E+20]"},
      {A("[%s][%c]", static_cast<const char*>(nullptr), 'x'), "[(null)][x]"},
      {A("[%y][%%][%5%]", 1), "[%y][%][%5%]"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(TextFormat, LongResultsAndOverflow) {
  char large[400];
  // 299 blanks, the digit and the bar make 301 characters; position 297 is thus the second-last
  // blank.
  EXPECT_EQ(FormatToA(large, sizeof large, "%300d|", 1), 301);
  EXPECT_EQ(std::string(large).substr(297), "  1|");
  EXPECT_EQ(FormatToA(large, sizeof large, "%.0f", 1e308), 309);

  // A NUL character is written and counted, so the text ends there (the bit-rate line's "%d%c").
  EXPECT_EQ(FormatToA(large, sizeof large, "%d%c", 128, 0), 4);
  EXPECT_STREQ(large, "128");

  // Room for five characters and the terminator: "abcde" just fits, "abcdef" is cut.
  char small[6];
  EXPECT_EQ(FormatToA(small, sizeof small, "%s", "abcdef"), -1);
  EXPECT_STREQ(small, "abcde");
  EXPECT_EQ(FormatToA(small, sizeof small, "%s", "abcde"), 5);
  EXPECT_EQ(FormatToA(small, sizeof small, "%d", 1234567), -1);
  EXPECT_STREQ(small, "12345");
  // The buffer still holds "12345" here, so the empty text afterwards shows that a null format
  // writes the terminator too.
  EXPECT_EQ(FormatToA(small, sizeof small, nullptr), -1);
  EXPECT_STREQ(small, "");

  char16_t wide[4];
  EXPECT_EQ(FormatToW(wide, 4, u"%s!", u"abc"), -1);
  EXPECT_EQ(std::u16string(wide), u"abc");
}

}  // namespace
