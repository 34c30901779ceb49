// The configuration record reaches LAME: checked on the frame headers of the produced MP3.
#include <gtest/gtest.h>

#include <set>

#include "tests/engine_test_support.h"
#include "tests/temp_dir.h"

using namespace engine_test;

namespace {

struct Produced {
  std::vector<Frame> frames;  // audio frames, the Info frame excluded
  std::string mp3;
};

Produced EncodeAndScan(const BE_CONFIG& config, const std::vector<int16_t>& samples) {
  ScopedTempDir dir;
  const std::string path = dir.File("out.mp3");
  EXPECT_EQ(EncodeToFile(config, samples, path), BE_ERR_SUCCESSFUL);
  Produced produced{Frames(ReadFile(path)), ReadFile(path)};
  EXPECT_GT(produced.frames.size(), 2u);
  if (!produced.frames.empty() && IsInfoFrame(produced.mp3, produced.frames[0])) {
    produced.frames.erase(produced.frames.begin());
  }
  return produced;
}

std::set<int> BitRates(const std::vector<Frame>& frames) {
  std::set<int> rates;
  for (const Frame& frame : frames) rates.insert(frame.bitRate);
  return rates;
}

struct CbrCase {
  const char* name;
  uint32_t sampleRate;
  int32_t mode;
  int channels;
  uint32_t bitRate;
  int crc;
  int expectedMode;
};

}  // namespace

// Every audio frame carries the configured rate, sample rate, mode and CRC bit; a low bit rate
// never lowers the sample rate.
TEST(LameConfig, CbrFramesFollowTheRecord) {
  const CbrCase cases[] = {
      {"defaults", 44100, BE_MP3_MODE_JSTEREO, 2, 320, 1, 1},
      {"stereo without CRC", 44100, BE_MP3_MODE_STEREO, 2, 192, 0, 0},
      {"mono 48 kHz", 48000, BE_MP3_MODE_MONO, 1, 128, 1, 3},
      {"32 kbps keeps 44.1 kHz", 44100, BE_MP3_MODE_JSTEREO, 2, 32, 1, 1},
      {"32 kbps mono keeps 48 kHz", 48000, BE_MP3_MODE_MONO, 1, 32, 0, 3},
      {"40 kbps keeps 32 kHz", 32000, BE_MP3_MODE_STEREO, 2, 40, 0, 0},
      {"dual channel is plain stereo", 44100, BE_MP3_MODE_DUALCHANNEL, 2, 256, 0, 0},
  };
  for (const CbrCase& test : cases) {
    SCOPED_TRACE(test.name);
    BE_CONFIG config = DefaultConfig(test.sampleRate);
    config.format.LHV1.nMode = test.mode;
    config.format.LHV1.dwBitrate = test.bitRate;
    config.format.LHV1.bCRC = test.crc;
    const Produced produced = EncodeAndScan(config, Sine(test.channels, test.sampleRate, 1.0));
    for (const Frame& frame : produced.frames) {
      ASSERT_EQ(frame.mpegVersion, 1);
      ASSERT_EQ(frame.bitRate, static_cast<int>(test.bitRate));
      ASSERT_EQ(frame.sampleRate, static_cast<int>(test.sampleRate));
      ASSERT_EQ(frame.crc, test.crc == 1);
      ASSERT_EQ(frame.mode, test.expectedMode);
    }
  }
}

TEST(LameConfig, RatesOfMpeg2KeepTheirSampleRate) {
  // 22050 Hz is carried by MPEG-2, whose highest rate is 160 kbps.
  const Produced produced = EncodeAndScan(DefaultConfig(22050), Sine(2, 22050, 1.0));
  for (const Frame& frame : produced.frames) {
    ASSERT_EQ(frame.mpegVersion, 2);
    ASSERT_EQ(frame.sampleRate, 22050);
    ASSERT_EQ(frame.bitRate, 160);
  }
}

TEST(LameConfig, RateMpegCannotCarryIsResampled) {
  ScopedTempDir dir;
  const std::string path = dir.File("hi.mp3");
  ASSERT_EQ(EncodeToFile(DefaultConfig(96000), Sine(2, 96000, 1.0), path), BE_ERR_SUCCESSFUL);
  const std::vector<Frame> frames = Frames(ReadFile(path));
  ASSERT_FALSE(frames.empty());
  const int rate = frames[0].sampleRate;
  EXPECT_TRUE(rate == 48000 || rate == 44100 || rate == 32000) << rate;
  for (const Frame& frame : frames) ASSERT_EQ(frame.sampleRate, rate);
  const Decoded decoded = Decode(path);
  EXPECT_EQ(decoded.rate, rate);
  EXPECT_NEAR(static_cast<double>(decoded.samplesPerChannel), rate, 1152);  // one second
}

TEST(LameConfig, ExplicitResampleRateIsUsed) {
  BE_CONFIG config = DefaultConfig(44100);
  config.format.LHV1.dwReSampleRate = 32000;
  const Produced produced = EncodeAndScan(config, Sine(2, 44100, 1.0));
  for (const Frame& frame : produced.frames) ASSERT_EQ(frame.sampleRate, 32000);
}

// Variable and average bit rates: each row sets the method and its rates, and the frames'
// rates vary within what the row allows.
TEST(LameConfig, VariableAndAverageBitRatesKeepTheirSettings) {
  struct Row {
    const char* name;
    int32_t method;
    uint32_t minimum, maximum;  // dwBitrate, dwMaxBitrate
    uint32_t average;           // dwVbrAbr_bps
    double seconds;
    bool varies;      // more than one rate among the frames
    int lowest;       // the lowest rate allowed
    int highest;      // the highest rate allowed
    double mean;      // the mean rate aimed at, within 40 kbps; 0: none
    bool xingHeader;  // the stream carries a Xing header
  } rows[] = {
      {"VBR within its range", VBR_METHOD_MTRH, 128, 320, 0, 3.0, true, 128, 320, 0, true},
      {"ABR aims at its target", VBR_METHOD_ABR, 64, 320, 128000, 4.0, true, 0, 320, 128, false},
      {"range upside down", VBR_METHOD_MTRH, 192, 64, 0, 2.0, false, 0, 192, 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    BE_CONFIG config = DefaultConfig(44100);
    auto& c = config.format.LHV1;
    c.bEnableVBR = 1;
    c.nVbrMethod = row.method;
    c.dwBitrate = row.minimum;
    c.dwMaxBitrate = row.maximum;
    c.dwVbrAbr_bps = row.average;
    const Produced produced = EncodeAndScan(config, SineAndNoise(44100, row.seconds));
    const std::set<int> rates = BitRates(produced.frames);
    if (row.varies) {
      EXPECT_GT(rates.size(), 1u);
    }
    EXPECT_GE(*rates.begin(), row.lowest);
    EXPECT_LE(*rates.rbegin(), row.highest);
    if (row.mean > 0) {
      double sum = 0;
      for (const Frame& frame : produced.frames) sum += frame.bitRate;
      EXPECT_NEAR(sum / static_cast<double>(produced.frames.size()), row.mean, 40);
    }
    if (row.xingHeader) {
      EXPECT_NE(produced.mp3.find("Xing"), std::string::npos);
    }
  }
}

TEST(LameConfig, QualityWordSelectsTheAlgorithm) {
  const std::vector<int16_t> samples = SineAndNoise(44100, 1.0);
  BE_CONFIG best = DefaultConfig(44100);
  BE_CONFIG worst = DefaultConfig(44100);
  worst.format.LHV1.nQuality = 0xF609;
  EXPECT_NE(EncodeAndScan(best, samples).mp3, EncodeAndScan(worst, samples).mp3);
}
