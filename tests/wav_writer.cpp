/*
 * Builds WAV data in memory as byte strings, from the inside out: numbers become little-endian
 * bytes, Chunk puts an id and a size before a body, and Riff wraps the joined chunks. WavBytes
 * computes a tone and passes its samples to Wav, while WavHeaderBytes writes a header without
 * samples.
 */
#include "tests/wav_writer.h"

#include <cmath>

std::string Le16(uint32_t value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)};
}

std::string Le32(uint32_t value) {
  return Le16(value & 0xFFFF) + Le16(value >> 16);
}

std::string Samples16(const std::vector<int16_t>& samples) {
  std::string bytes;
  for (int16_t sample : samples) bytes += Le16(static_cast<uint16_t>(sample));
  return bytes;
}

namespace riff_test {

std::string Chunk(const std::string& id, const std::string& body, int64_t declared) {
  // A negative value means none was given, so 0 can be declared as a size.
  const auto size = static_cast<uint32_t>(declared >= 0 ? declared : int64_t(body.size()));
  std::string chunk = id + Le32(size) + body;
  // The pad byte is not counted in the size: a 3-byte body states 3 but the chunk takes 12 bytes.
  if (body.size() % 2) chunk += '\0';
  return chunk;
}

std::string Riff(const std::string& body, const std::string& form) {
  return Chunk("RIFF", form + body);
}

std::string FmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                    const std::string& extra) {
  // Bits round up to whole bytes: two channels of 12 bits make 4 bytes a frame.
  const uint32_t align = channels * ((bits + 7) / 8);
  std::string body =
      Le16(tag) + Le16(channels) + Le32(rate) + Le32(rate * align) + Le16(align) + Le16(bits);
  if (!extra.empty()) body += Le16(uint32_t(extra.size())) + extra;
  return body;
}

// The length 14 is explicit because the literal holds zero bytes, at which a plain conversion
// would stop.
std::string Extensible(uint16_t validBits, uint16_t subFormat, uint32_t channelMask) {
  // Valid bits, channel mask (3: front left and right), then the subformat GUID.
  return Le16(validBits) + Le32(channelMask) + Le16(subFormat) +
         std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
}

std::string Wav(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                const std::string& data) {
  return Riff(Chunk("fmt ", FmtBody(tag, channels, rate, bits)) + Chunk("data", data));
}

}  // namespace riff_test

std::string WavBytes(const WavShape& shape) {
  const bool eightBit = shape.bitsPerSample == 8;
  std::string data;
  data.reserve(static_cast<size_t>(shape.frames) * shape.channels * (eightBit ? 1 : 2));
  for (int frame = 0; frame < shape.frames; ++frame) {
    const double level = std::sin(2 * M_PI * 440.0 * frame / shape.sampleRate) * 0.5;
    for (int channel = 0; channel < shape.channels; ++channel) {
      if (eightBit) {
        // 8-bit samples are unsigned around 128, so the tone stays within 64 to 192.
        data += static_cast<char>(128 + std::lround(level * 127));
      } else {
        data += Le16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(level * 32767))));
      }
    }
  }
  return riff_test::Wav(1, static_cast<uint16_t>(shape.channels),
                        static_cast<uint32_t>(shape.sampleRate),
                        static_cast<uint16_t>(shape.bitsPerSample), data);
}

std::string WavHeaderBytes(int channels, int sampleRate, uint32_t dataBytes) {
  const std::string format =
      riff_test::FmtBody(1, static_cast<uint16_t>(channels), static_cast<uint32_t>(sampleRate), 16);
  // 36 is the form (4), the format chunk (8 + 16) and the data chunk's header (8).
  return "RIFF" + Le32(36 + dataBytes) + "WAVE" + riff_test::Chunk("fmt ", format) + "data" +
         Le32(dataBytes);
}

const std::string& LongWav() {
  // Built on the first call and then shared: 5,292,000 frames of 4 bytes, about 21 MB.
  static const std::string wave = WavBytes({.frames = 44100 * 120});
  return wave;
}
