#include "tests/wav_writer.h"

#include <cmath>

namespace {

void PutLe(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::string WavBytes(const WavSpec& spec) {
  const int bytesPerSample = spec.bitsPerSample / 8;
  const uint32_t dataSize = static_cast<uint32_t>(spec.frames) * spec.channels * bytesPerSample;
  std::string out = "RIFF";
  PutLe(out, 36 + dataSize, 4);
  out += "WAVEfmt ";
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);  // PCM
  PutLe(out, spec.channels, 2);
  PutLe(out, spec.sampleRate, 4);
  PutLe(out, spec.sampleRate * spec.channels * bytesPerSample, 4);
  PutLe(out, spec.channels * bytesPerSample, 2);
  PutLe(out, spec.bitsPerSample, 2);
  out += "data";
  PutLe(out, dataSize, 4);
  out.reserve(out.size() + dataSize);
  for (int frame = 0; frame < spec.frames; ++frame) {
    double level = std::sin(2 * M_PI * 440.0 * frame / spec.sampleRate) * 0.5;
    for (int channel = 0; channel < spec.channels; ++channel) {
      if (bytesPerSample == 1) {
        PutLe(out, static_cast<uint32_t>(128 + std::lround(level * 127)), 1);
      } else {
        PutLe(out, static_cast<uint32_t>(static_cast<int16_t>(std::lround(level * 32767))), 2);
      }
    }
  }
  return out;
}

const std::string& LongWav() {
  static const std::string wave = WavBytes({.frames = 44100 * 120});
  return wave;
}
