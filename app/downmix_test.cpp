// Sources of more than two channels, through the real program: mixed down to stereo, so that
// the centre and the surround channels are heard in the MP3.
#include <gtest/gtest.h>
#include <mpg123.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/flac_files.h"
#include "tests/korven_process.h"
#include "tests/temp_dir.h"
#include "tests/wav_writer.h"

namespace {

constexpr int kRate = 44100;
constexpr int kFrames = kRate * 2;
constexpr double kCentreHz = 440, kSurroundHz = 1000;

// 5.1 in the order FL FR C LFE BL BR: a tone in the centre and another in the back left.
int32_t FiveOneSample(int channel, int64_t index) {
  const double t = static_cast<double>(index) / kRate;
  if (channel == 2) return static_cast<int32_t>(std::lround(16000 * std::sin(2 * M_PI * kCentreHz * t)));
  if (channel == 4) return static_cast<int32_t>(std::lround(16000 * std::sin(2 * M_PI * kSurroundHz * t)));
  return 0;
}

// The interleaved stereo samples of an MP3 file, decoded with libmpg123.
std::vector<int16_t> DecodeStereo(const std::string& path) {
  std::vector<int16_t> samples;
  mpg123_init();
  int error = 0;
  mpg123_handle* handle = mpg123_new(nullptr, &error);
  if (handle == nullptr) return samples;
  mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  mpg123_format_none(handle);
  mpg123_format(handle, kRate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
  if (mpg123_open(handle, path.c_str()) == MPG123_OK) {
    std::vector<unsigned char> buffer(65536);
    size_t bytes = 0;
    int status = MPG123_OK;
    do {
      status = mpg123_read(handle, buffer.data(), buffer.size(), &bytes);
      const auto* values = reinterpret_cast<const int16_t*>(buffer.data());
      samples.insert(samples.end(), values, values + bytes / 2);
    } while (status == MPG123_OK || status == MPG123_NEW_FORMAT);
    mpg123_close(handle);
  }
  mpg123_delete(handle);
  return samples;
}

// The amplitude of the frequency hz in one channel of interleaved stereo (Goertzel's method).
double Amplitude(const std::vector<int16_t>& stereo, int channel, double hz) {
  const double w = 2 * M_PI * hz / kRate, c = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  const size_t n = stereo.size() / 2;
  for (size_t i = 0; i < n; ++i) {
    const double s0 = stereo[2 * i + channel] + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return 2 * std::sqrt(s1 * s1 + s2 * s2 - c * s1 * s2) / static_cast<double>(n);
}

TEST(Downmix, CentreAndSurroundTonesReachTheMp3) {
  ScopedTempDir dir;
  dir.Write("five.flac", FlacBytes({.channels = 6, .sampleRate = kRate, .frames = kFrames,
                                    .sample = FiveOneSample}));
  std::vector<int16_t> samples;
  for (int64_t i = 0; i < kFrames; ++i)
    for (int c = 0; c < 6; ++c) samples.push_back(static_cast<int16_t>(FiveOneSample(c, i)));
  // The channel mask names the 5.1 speakers with side channels in place of the back ones.
  dir.Write("five.wav",
            riff_test::Riff(riff_test::Chunk(
                                "fmt ", riff_test::FmtBody(0xFFFE, 6, kRate, 16,
                                                           riff_test::Extensible(16, 1, 0x60F))) +
                            riff_test::Chunk("data", Samples16(samples))));
  for (const char* source : {"five.flac", "five.wav"}) {
    SCOPED_TRACE(source);
    KorvenResult result = RunKorven({"/nologo", "/ai", source}, "", dir.path());
    ASSERT_EQ(result.exitCode, 0) << result.out;
    EXPECT_NE(result.out.find("\r\nMixed down from 6 channels to stereo.\r\n"), std::string::npos)
        << result.out;
    std::vector<int16_t> mp3 = DecodeStereo(dir.File("five.mp3"));
    ASSERT_GT(mp3.size(), static_cast<size_t>(kRate));
    // Both tones at 16000 * 0.7071 / 2.4142 (about 4690) where the mix puts them; the
    // surround tone only on its own side.
    EXPECT_NEAR(Amplitude(mp3, 0, kCentreHz), 4690, 500);
    EXPECT_NEAR(Amplitude(mp3, 1, kCentreHz), 4690, 500);
    EXPECT_NEAR(Amplitude(mp3, 0, kSurroundHz), 4690, 500);
    EXPECT_LT(Amplitude(mp3, 1, kSurroundHz), 200);
  }
  // /mono mixes that stereo: both tones in the one channel (decoded to both sides).
  KorvenResult mono = RunKorven({"/nologo", "/mono", "five.flac"}, "", dir.path());
  ASSERT_EQ(mono.exitCode, 0) << mono.out;
  std::vector<int16_t> mp3 = DecodeStereo(dir.File("five.mp3"));
  EXPECT_NEAR(Amplitude(mp3, 0, kCentreHz), 4690, 500);
  EXPECT_NEAR(Amplitude(mp3, 0, kSurroundHz), 2345, 300);
}

}  // namespace
