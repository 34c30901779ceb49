// Helpers for the engine tests: test audio, a driver that encodes through the entry points as
// the program does, an MPEG frame walker, and decoding with libmpg123.
#pragma once

#include <mpg123.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/blade_enc.h"

namespace engine_test {

// Interleaved 16-bit samples: a sine per channel (440 Hz, 660 Hz...) at half scale.
inline std::vector<int16_t> Sine(int channels, uint32_t rate, double seconds) {
  const auto frames = static_cast<size_t>(rate * seconds);
  std::vector<int16_t> samples(frames * static_cast<size_t>(channels));
  for (size_t i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      const double phase = 2 * M_PI * (440.0 + 220.0 * c) * static_cast<double>(i) / rate;
      samples[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
          static_cast<int16_t>(16000 * std::sin(phase));
    }
  }
  return samples;
}

// A noisy signal that makes VBR choose different bit rates over time.
inline std::vector<int16_t> SineAndNoise(uint32_t rate, double seconds) {
  std::vector<int16_t> samples = Sine(2, rate, seconds);
  uint32_t seed = 12345;
  for (size_t i = 0; i < samples.size(); ++i) {
    seed = seed * 1103515245 + 12345;
    const bool loud = (i / rate) % 2 == 1;  // alternate tone and noise each half second
    if (loud) samples[i] = static_cast<int16_t>(static_cast<int32_t>(seed >> 16) - 32768);
  }
  return samples;
}

// The configuration the program fills for its defaults: CBR 320, joint stereo, CRC on,
// VBR/Info header on, quality 0.
inline BE_CONFIG DefaultConfig(uint32_t sampleRate) {
  BE_CONFIG config;
  std::memset(&config, 0, sizeof config);
  config.dwConfig = BE_CONFIG_LAME;
  auto& c = config.format.LHV1;
  c.dwStructVersion = 1;
  c.dwStructSize = sizeof config;
  c.dwSampleRate = sampleRate;
  c.nMode = BE_MP3_MODE_JSTEREO;
  c.dwBitrate = 320;
  c.dwMaxBitrate = 320;
  c.nPreset = LQP_NOPRESET;
  c.dwMpegVersion = MPEG1;
  c.bCRC = 1;
  c.bWriteVBRHeader = 1;
  c.nVbrMethod = VBR_METHOD_NONE;
  c.nQuality = 0xFF00;
  return config;
}

enum class InfoCall { kNone, kWriteInfoTag, kWriteVbrHeader };

// Encodes samples into path chunk by chunk as the program does, then writes the Info frame
// with the chosen call. Returns the first failing engine result, else 0.
inline BE_ERR EncodeToFile(BE_CONFIG config, const std::vector<int16_t>& samples,
                           const std::string& path, InfoCall info = InfoCall::kWriteInfoTag) {
  uint32_t chunk = 0, bufferSize = 0;
  HBE_STREAM stream = 0;
  BE_ERR result = beInitStream(&config, &chunk, &bufferSize, &stream);
  if (result != BE_ERR_SUCCESSFUL) return result;
  std::vector<uint8_t> output(bufferSize);
  std::ofstream file(path, std::ios::binary);
  uint32_t produced = 0;
  for (size_t done = 0; done < samples.size(); done += chunk) {
    const auto count = static_cast<uint32_t>(std::min<size_t>(chunk, samples.size() - done));
    result = beEncodeChunk(stream, count, samples.data() + done, output.data(), &produced);
    if (result != BE_ERR_SUCCESSFUL) return result;
    file.write(reinterpret_cast<const char*>(output.data()), produced);
  }
  result = beDeinitStream(stream, output.data(), &produced);
  if (result != BE_ERR_SUCCESSFUL) return result;
  file.write(reinterpret_cast<const char*>(output.data()), produced);
  file.close();
  beCloseStream(stream);
  if (info == InfoCall::kWriteInfoTag) return beWriteInfoTag(stream, path.c_str());
  if (info == InfoCall::kWriteVbrHeader) return beWriteVBRHeader(path.c_str());
  return BE_ERR_SUCCESSFUL;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// One MPEG audio frame header, as found in the file.
struct Frame {
  size_t offset = 0;
  size_t length = 0;
  int mpegVersion = 0;  // 1, 2, or 25 for MPEG-2.5
  int layer = 0;
  bool crc = false;  // protection bit clear: a CRC follows the header
  int bitRate = 0;   // kbps
  int sampleRate = 0;
  int mode = 0;  // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
};

// Decodes the Layer III header at text[offset]; false when there is none.
inline bool ParseFrame(const std::string& text, size_t offset, Frame* frame) {
  static const int kRates1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
  static const int kRates2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
  static const int kSampleRates[] = {44100, 48000, 32000};
  if (offset + 4 > text.size()) return false;
  const auto* h = reinterpret_cast<const uint8_t*>(text.data() + offset);
  if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return false;
  const int versionBits = (h[1] >> 3) & 3, layerBits = (h[1] >> 1) & 3;
  const int rateIndex = h[2] >> 4, srIndex = (h[2] >> 2) & 3;
  if (versionBits == 1 || layerBits != 1 || rateIndex == 0 || rateIndex == 15 || srIndex == 3) {
    return false;
  }
  frame->offset = offset;
  frame->mpegVersion = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
  frame->layer = 3;
  frame->crc = (h[1] & 1) == 0;
  frame->bitRate = frame->mpegVersion == 1 ? kRates1[rateIndex] : kRates2[rateIndex];
  const int divisor = frame->mpegVersion == 1 ? 1 : frame->mpegVersion == 2 ? 2 : 4;
  frame->sampleRate = kSampleRates[srIndex] / divisor;
  frame->mode = h[3] >> 6;
  const int padding = (h[2] >> 1) & 1;
  const int slots = frame->mpegVersion == 1 ? 144 : 72;
  frame->length = static_cast<size_t>(slots * frame->bitRate * 1000 / frame->sampleRate + padding);
  return true;
}

// Every frame of an MP3 that starts with a frame; stops at the first gap.
inline std::vector<Frame> Frames(const std::string& mp3) {
  std::vector<Frame> frames;
  Frame frame;
  size_t offset = 0;
  while (ParseFrame(mp3, offset, &frame)) {
    frames.push_back(frame);
    offset += frame.length;
  }
  return frames;
}

// True when the frame holds a Xing or Info header.
inline bool IsInfoFrame(const std::string& mp3, const Frame& frame) {
  const std::string bytes = mp3.substr(frame.offset, frame.length);
  return bytes.find("Info") != std::string::npos || bytes.find("Xing") != std::string::npos;
}

struct Decoded {
  bool ok = false;
  long rate = 0;
  int channels = 0;
  size_t samplesPerChannel = 0;
};

// Decodes a whole MP3 file with libmpg123 (gapless: encoder delay and padding are removed as
// the LAME tag states).
inline Decoded Decode(const std::string& path) {
  Decoded result;
  mpg123_init();
  int error = 0;
  mpg123_handle* handle = mpg123_new(nullptr, &error);
  if (handle == nullptr) return result;
  mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0);
  if (mpg123_open(handle, path.c_str()) != MPG123_OK) {
    mpg123_delete(handle);
    return result;
  }
  int encoding = 0;
  mpg123_getformat(handle, &result.rate, &result.channels, &encoding);
  std::vector<unsigned char> buffer(65536);
  size_t bytes = 0, total = 0;
  int status = MPG123_OK;
  while ((status = mpg123_read(handle, buffer.data(), buffer.size(), &bytes)) == MPG123_OK ||
         status == MPG123_NEW_FORMAT) {
    total += bytes;
  }
  total += bytes;
  result.ok = status == MPG123_DONE;
  const size_t sampleBytes = encoding == MPG123_ENC_SIGNED_16 ? 2 : 4;
  if (result.channels > 0) {
    result.samplesPerChannel = total / sampleBytes / static_cast<size_t>(result.channels);
  }
  mpg123_close(handle);
  mpg123_delete(handle);
  return result;
}

}  // namespace engine_test
