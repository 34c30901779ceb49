/*
 * Checks the conversion of stored WAV samples to 16 bits with small hand-made byte arrays. Convert
 * runs ConvertToInt16 in place on its own copy and returns the samples, while Floats and Doubles
 * supply the bytes for floating-point input. The expected values sit on rounding ties, clamping
 * limits and incomplete frames, where a change in the arithmetic shows first.
 */
#include "encoder/sample_convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Converts the bytes and returns the 16-bit samples.
std::vector<int16_t> Convert(std::vector<uint8_t> bytes, SampleType type, int32_t channels) {
  // Taken before the resize, so that the added room is not converted as input.
  int32_t n = static_cast<int32_t>(bytes.size());
  bytes.resize(bytes.size() * 2 + 2);  // widening 8-bit data needs the room
  int32_t count = ConvertToInt16(bytes.data(), n, type, channels);
  std::vector<int16_t> out(count);
  memcpy(out.data(), bytes.data(), count * 2);
  return out;
}

// Copies the values in the machine's own representation, which is how LoadSample reads them back.
std::vector<uint8_t> Floats(std::initializer_list<float> values) {
  std::vector<uint8_t> bytes(values.size() * 4);
  memcpy(bytes.data(), values.begin(), bytes.size());
  return bytes;
}

std::vector<uint8_t> Doubles(std::initializer_list<double> values) {
  std::vector<uint8_t> bytes(values.size() * 8);
  memcpy(bytes.data(), values.begin(), bytes.size());
  return bytes;
}

}  // namespace

// Odd bit depths round up to whole bytes: 12 bits give (12 + 7) / 8 = 2 bytes, 20 bits give 3.
// Depths of 0 and 40 must be refused before the table lookup, where they would index -1 and 4.
TEST(SampleConvert, TypesOfFormats) {
  struct Case {
    uint16_t tag, bits;
    SampleType type;
  } cases[] = {
      {1, 8, SampleType::kUnsigned8},         {1, 16, SampleType::kSigned16},
      {1, 12, SampleType::kSigned16},         {1, 20, SampleType::kSigned24},
      {1, 24, SampleType::kSigned24},         {1, 32, SampleType::kSigned32},
      {3, 32, SampleType::kFloat32},          {3, 64, SampleType::kFloat64},
      {1, 0, SampleType::kUnsupported},       {1, 40, SampleType::kUnsupported},
      {3, 16, SampleType::kUnsupported},      {2, 4, SampleType::kUnsupported},  // ADPCM
      {7, 8, SampleType::kUnsupported},       {6, 8, SampleType::kUnsupported},  // mu-law, A-law
      {0xFFFE, 16, SampleType::kUnsupported},  // an extensible record is resolved first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tag << "/" << c.bits);
    EXPECT_EQ(c.type, SampleTypeOf(c.tag, c.bits));
  }
}

TEST(SampleConvert, EightAndSixteenBitAsBefore) {
  // Each byte becomes (b - 128) * 256, so 255 gives 127 * 256 = 32512, not 32767.
  EXPECT_EQ((std::vector<int16_t>{-32768, 0, 32512, -256}),
            Convert({0, 128, 255, 127}, SampleType::kUnsigned8, 2));
  // 16-bit passes unchanged; an odd trailing byte is dropped.
  EXPECT_EQ((std::vector<int16_t>{-2, 0x1234}),
            Convert({0xFE, 0xFF, 0x34, 0x12, 0x99}, SampleType::kSigned16, 2));
}

TEST(SampleConvert, WideIntegersRoundToNearestAndClamp) {
  // Ties round upwards: 0x000080 is half a step and gives 1, while 0xFFFF80 is minus half and
  // gives 0. 0x7FFFFF would round to 32768 and is clamped.
  EXPECT_EQ((std::vector<int16_t>{32767, -32768, 1, 0, 0, 1, 4660, 4661}),
            Convert({0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80, 0x80, 0x00, 0x00, 0x7F, 0x00, 0x00,
                     0x80, 0xFF, 0xFF, 0x00, 0x01, 0x00, 0x56, 0x34, 0x12, 0xC0, 0x34, 0x12},
                    SampleType::kSigned24, 1));
  // 0x00018000 is 1.5 steps and gives 2; 0xFFFF7FFF lies just below minus half and gives -1.
  EXPECT_EQ((std::vector<int16_t>{32767, -32768, 2, -1}),
            Convert({0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0x80, 0x00, 0x80, 0x01, 0x00, 0xFF,
                     0x7F, 0xFF, 0xFF},
                    SampleType::kSigned32, 2));
}

TEST(SampleConvert, FloatsScaleRoundAndClamp) {
  // 1.0 scales to 32768 and is clamped to 32767; NaN becomes 0. 1/65536 scales to 0.5 and rounds
  // up to 1, -1/131072 to -0.25 and rounds to 0.
  EXPECT_EQ((std::vector<int16_t>{32767, -32768, 16384, -16384, 32767, -32768, 0, 1, 0}),
            Convert(Floats({1.0f, -1.0f, 0.5f, -0.5f, 3.0f, -7.5f, std::nanf(""), 1.0f / 65536,
                            -1.0f / 131072}),
                    SampleType::kFloat32, 1));
  EXPECT_EQ((std::vector<int16_t>{32767, -8192, 0, -32768}),
            Convert(Doubles({1.0, -0.25, 0.0, -1e9}), SampleType::kFloat64, 2));
}

TEST(SampleConvert, KeepsFirstTwoChannelsOfWholeFrames) {
  // Three 24-bit channels, two frames and a stray byte: the third channel and the byte go.
  EXPECT_EQ((std::vector<int16_t>{1, 2, 4, 5}),
            Convert({0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0, 5, 0, 0, 6, 0, 0x77},
                    SampleType::kSigned24, 3));
  // Five 16-bit channels: one whole frame of the one and a half read.
  EXPECT_EQ((std::vector<int16_t>{10, -10}),
            Convert({10, 0, 0xF6, 0xFF, 30, 0, 40, 0, 50, 0, 11, 0, 12, 0, 13, 0},
                    SampleType::kSigned16, 5));
  // Ten bytes hold two whole frames of four channels. The kept bytes 0, 128, 255, 1 are packed
  // together before they are widened.
  EXPECT_EQ((std::vector<int16_t>{-32768, 0, 32512, -32512}),
            Convert({0, 128, 9, 9, 255, 1, 9, 9, 7, 7}, SampleType::kUnsigned8, 4));
}

// The shift rounds down, so -1 and 0 give -1 where a division by 2 would give 0. The sum 65534 of
// two full-scale samples needs more than 16 bits. Nine samples make four pairs, and the 99 is
// dropped.
TEST(SampleConvert, MixToMonoFloorsTheMean) {
  int16_t samples[] = {-1, 0, 32767, 32767, -32768, -32768, 3, 4, 99};
  ASSERT_EQ(4, MixToMono(samples, 9));
  EXPECT_EQ(-1, samples[0]);
  EXPECT_EQ(32767, samples[1]);
  EXPECT_EQ(-32768, samples[2]);
  EXPECT_EQ(3, samples[3]);
}
