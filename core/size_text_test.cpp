/*
 * Pins the exact wording and rounding of the size and duration texts by running tables of inputs
 * placed around each unit boundary. Yes/no texts, savings percentages and tick distances are
 * checked one by one. The wrap test replaces the platform tick source with a fake that reads
 * g_now, then puts the previous source back, because the last test needs the real counter.
 */
#include "core/size_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/clock.h"

namespace {

TEST(SizeText, FormatSizeUnitsAndThresholds) {
  const struct {
    int64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0 bytes"},
      {1, "1 bytes"},
      {1023, "1023 bytes"},
      {-1, "-1 bytes"},
      {INT64_MIN, "0 bytes"},  // the low 32 bits of a negative value
      {1024, "1.00 KB"},
      {1048575, "1024.00 KB"},
      {1048576, "1.00 MB"},
      {3690987, "3.52 MB"},
      {int64_t{1} << 30, "1.00 GB"},
      {(int64_t{1} << 40) - 1, "1024.00 GB"},
      {int64_t{1} << 40, "1.00 TB"},
      {INT64_MAX, "8388608.00 TB"},
  };
  for (const auto& c : cases) {
    // Names the failing input in the output, since all rows share the same expectation lines.
    SCOPED_TRACE(c.bytes);
    char buffer[kSizeTextChars];
    EXPECT_STREQ(FormatSizeA(c.bytes, buffer), c.text);
    EXPECT_STREQ(SizeTextA(c.bytes).TextA(), c.text);
  }
  EXPECT_TRUE(SizeTextW(3690987).EqualsW(u"3.52 MB"));
}

TEST(SizeText, DurationForms) {
  const struct {
    int64_t ms;
    const char* text;
  } cases[] = {
      {0, "0 milliseconds"},
      {1, "1 millisecond"},
      {999, "999 milliseconds"},
      {-5, "-5 milliseconds"},
      {1000, "1.0 seconds"},
      {99999, "100.0 seconds"},
      {100000, "1 minute, 40 seconds"},
      {61000 * 2, "2 minutes, 2 seconds"},
      {3600000, "1 hour, 0 minutes"},
      {7260000, "2 hours, 1 minutes"},
      {86400000, "1 day, 0 hours"},
      {90061000, "1 day, 1 hours"},
      {int64_t{3} * 86400000 + 3600000, "3 days, 1 hours"},
  };
  // The rows include 99999, which still takes the seconds form and rounds up to "100.0 seconds",
  // while 100000 is the first value split into minutes.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ms);
    EXPECT_STREQ(DurationTextA(c.ms).TextA(), c.text);
  }
}

TEST(SizeText, YesNoAndCompressionRate) {
  EXPECT_EQ(std::u16string(YesNoW(true)), u"Yes");
  EXPECT_EQ(std::u16string(YesNoW(false)), u"No");
  EXPECT_DOUBLE_EQ(CompressionRate(1000, 250), 75.0);
  EXPECT_DOUBLE_EQ(CompressionRate(0, 123), 0.0);
  EXPECT_DOUBLE_EQ(CompressionRate(100, 150), -50.0);
  // Starting from the largest count shows that the saving is scaled to a percentage as a double,
  // not in 64-bit integers.
  EXPECT_DOUBLE_EQ(CompressionRate(INT64_MAX, 0), 100.0);
}

uint32_t g_now = 0;
uint32_t FakeTicks() {
  return g_now;
}

TEST(SizeText, TicksAcrossTheWrap) {
  EXPECT_EQ(TickDistance(0xFFFFFFF0u, 0x10u), 0x20u);
  EXPECT_EQ(TickDistance(0x10u, 0xFFFFFFF0u), 0x20u);  // order does not matter
  EXPECT_EQ(TickDistance(100, 350), 250u);
  EXPECT_EQ(TickDistance(350, 100), 250u);

  // The checks below are EXPECTs, which carry on after a failure, so the restoring call at the end
  // is still reached.
  platform::TickSource previous = platform::SetTickSource(FakeTicks);
  g_now = 5;
  // The start lies 5 ticks before the wrap and now is 5 after it, hence 10.
  EXPECT_EQ(TicksSince(0xFFFFFFFBu), 10u);
  g_now = 1000;
  EXPECT_EQ(TicksSince(400), 600u);
  platform::SetTickSource(previous);
}

TEST(SizeText, SystemTickCounterAdvances) {
  uint32_t start = platform::TickCount();
  EXPECT_LT(TicksSince(start), 1000u);
}

}  // namespace
