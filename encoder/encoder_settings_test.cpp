/*
 * Checks the defaults, the setters' verdicts and stored values, the mode mapping and the sample
 * rate lookup. The setter checks run from one table of cases, each on a fresh settings object, so
 * no case depends on an earlier one. Expected values are written as plain numbers, so a changed
 * default or constant in the header shows up as a failure.
 */
#include "encoder/encoder_settings.h"

#include <gtest/gtest.h>

#include <climits>

TEST(EncoderSettings, Defaults) {
  EncoderSettings s;
  EXPECT_EQ(s.sampleRate, 0);
  EXPECT_EQ(s.channelMode, ChannelMode::kJointStereo);
  EXPECT_EQ(s.quality, 0);
  EXPECT_EQ(s.cbrBitRate, 320);
  EXPECT_EQ(s.vbrMethod, -1);
  EXPECT_EQ(s.vbrQuality, 0);
  EXPECT_EQ(s.maxBitRate, 320);
  EXPECT_EQ(s.minBitRate, 128);
  EXPECT_EQ(s.abrBitRate, 320);
  EXPECT_FALSE(s.strictIso);
  EXPECT_FALSE(s.crcSwitch);
}

// Each setter against accepted and rejected values: an accepted value is stored, a
// rejected one leaves the field at its default.
TEST(EncoderSettings, SettersAcceptAndReject) {
  using Setter = bool (EncoderSettings::*)(int32_t);
  struct Case {
    const char* name;
    Setter set;
    // Pointers to members pair each setter with the field it should write, so one loop can serve
    // setters of different fields.
    int32_t EncoderSettings::*field;
    int32_t value;
    bool accepted;
  };
  // The rows sit on and just beyond the limits. 33 separates the two kinds of check: the minimum
  // bit rate refuses it because the table goes from 32 to 40, while the average bit rate takes it
  // as part of a range. The INT_MIN rows exercise the wrapping comparison: less 32 it becomes
  // 2147483616, far above the allowed 288.
  const Case cases[] = {
      {"cbr 320", &EncoderSettings::SetCbrBitRate, &EncoderSettings::cbrBitRate, 320, true},
      {"cbr 32", &EncoderSettings::SetCbrBitRate, &EncoderSettings::cbrBitRate, 32, true},
      {"cbr 40", &EncoderSettings::SetCbrBitRate, &EncoderSettings::cbrBitRate, 40, true},
      {"cbr 100", &EncoderSettings::SetCbrBitRate, &EncoderSettings::cbrBitRate, 100, false},
      {"cbr 8", &EncoderSettings::SetCbrBitRate, &EncoderSettings::cbrBitRate, 8, false},
      {"cbr 0", &EncoderSettings::SetCbrBitRate, &EncoderSettings::cbrBitRate, 0, false},
      {"cbr -320", &EncoderSettings::SetCbrBitRate, &EncoderSettings::cbrBitRate, -320, false},
      {"min 32", &EncoderSettings::SetMinBitRate, &EncoderSettings::minBitRate, 32, true},
      {"min 33", &EncoderSettings::SetMinBitRate, &EncoderSettings::minBitRate, 33, false},
      {"max 256", &EncoderSettings::SetMaxBitRate, &EncoderSettings::maxBitRate, 256, true},
      {"max 384", &EncoderSettings::SetMaxBitRate, &EncoderSettings::maxBitRate, 384, false},
      {"abr 33", &EncoderSettings::SetAbrBitRate, &EncoderSettings::abrBitRate, 33, true},
      {"abr 32", &EncoderSettings::SetAbrBitRate, &EncoderSettings::abrBitRate, 32, true},
      {"abr 31", &EncoderSettings::SetAbrBitRate, &EncoderSettings::abrBitRate, 31, false},
      {"abr 321", &EncoderSettings::SetAbrBitRate, &EncoderSettings::abrBitRate, 321, false},
      {"abr -5", &EncoderSettings::SetAbrBitRate, &EncoderSettings::abrBitRate, -5, false},
      {"abr min", &EncoderSettings::SetAbrBitRate, &EncoderSettings::abrBitRate, INT_MIN, false},
      {"sr 44100", &EncoderSettings::SetSampleRate, &EncoderSettings::sampleRate, 44100, true},
      {"sr 48000", &EncoderSettings::SetSampleRate, &EncoderSettings::sampleRate, 48000, true},
      {"sr 22050", &EncoderSettings::SetSampleRate, &EncoderSettings::sampleRate, 22050, false},
      {"q 9", &EncoderSettings::SetQuality, &EncoderSettings::quality, 9, true},
      {"q 10", &EncoderSettings::SetQuality, &EncoderSettings::quality, 10, false},
      {"q -1", &EncoderSettings::SetQuality, &EncoderSettings::quality, -1, false},
      {"vq 5", &EncoderSettings::SetVbrQuality, &EncoderSettings::vbrQuality, 5, true},
      {"vq 10", &EncoderSettings::SetVbrQuality, &EncoderSettings::vbrQuality, 10, false},
      {"vq min", &EncoderSettings::SetVbrQuality, &EncoderSettings::vbrQuality, INT_MIN, false},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message, since all rows share the same two expectations.
    SCOPED_TRACE(c.name);
    EncoderSettings s;
    // Read before the call, so a refused value is compared with what the field held and the table
    // needs no defaults.
    const int32_t before = s.*c.field;
    EXPECT_EQ((s.*c.set)(c.value), c.accepted);
    EXPECT_EQ(s.*c.field, c.accepted ? c.value : before);
  }
}

TEST(EncoderSettings, BitRateModeMapsToVbrMethod) {
  EncoderSettings s;
  // The engine's methods: 3 the new VBR, 4 ABR, -1 none.
  s.SetBitRateMode(BitRateMode::kVbr);
  EXPECT_EQ(s.vbrMethod, 3);
  s.SetBitRateMode(BitRateMode::kAbr);
  EXPECT_EQ(s.vbrMethod, 4);
  // Constant bit rate comes last because -1 is also the default: here it has to replace the 4
  // stored just before, which shows that the mode really writes the field.
  s.SetBitRateMode(BitRateMode::kCbr);
  EXPECT_EQ(s.vbrMethod, -1);
}

// A minimum of 320 above a maximum of 32 is accepted, because each setter checks its value alone
// and does not compare the two limits.
TEST(EncoderSettings, SettersIgnoreOtherFields) {
  EncoderSettings s;
  EXPECT_TRUE(s.SetMinBitRate(320));
  EXPECT_TRUE(s.SetMaxBitRate(32));
  EXPECT_EQ(s.minBitRate, 320);
  EXPECT_EQ(s.maxBitRate, 32);
}

TEST(EncoderSettings, SampleRateAt) {
  EXPECT_EQ(SampleRateAt(0), 32000);
  EXPECT_EQ(SampleRateAt(1), 44100);
  EXPECT_EQ(SampleRateAt(2), 48000);
  // 3 is the first index past the table, and -1 wraps to a large unsigned number; both fall
  // outside the range and give 0, which is not a rate in the table.
  EXPECT_EQ(SampleRateAt(3), 0);
  EXPECT_EQ(SampleRateAt(-1), 0);
}
