// WAV files for tests, generated rather than checked in: whole files holding a tone, and the
// RIFF pieces (chunks, format records) to build unusual or damaged ones byte by byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// value as 2 or 4 little-endian bytes.
std::string Le16(uint32_t value);
std::string Le32(uint32_t value);
// 16-bit samples as little-endian bytes.
std::string Samples16(const std::vector<int16_t>& samples);

namespace riff_test {

// A chunk with its header, its body and a pad byte after an odd body. declared replaces the
// size written in the header when given.
std::string Chunk(const std::string& id, const std::string& body, int64_t declared = -1);

// A RIFF chunk of the given form holding body.
std::string Riff(const std::string& body, const std::string& form = "WAVE");

// A format record; extra follows the 16 basic bytes (with its own size field when not empty).
std::string FmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                    const std::string& extra = "");

// The 22 extension bytes of an extensible record with the given subformat code.
std::string Extensible(uint16_t validBits, uint16_t subFormat, uint32_t channelMask = 3);

// A canonical file: 16-byte "fmt " chunk, then "data".
std::string Wav(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                const std::string& data);

}  // namespace riff_test

struct WavShape {
  int channels = 2;
  int sampleRate = 44100;
  int bitsPerSample = 16;  // 8 or 16
  int frames = 44100;      // sample frames (one sample per channel each)
};

// A canonical PCM file holding a 440 Hz tone at half of full scale.
std::string WavBytes(const WavShape& shape);
// A two-minute stereo file, made once: long enough that a key or a signal reliably arrives
// while it is encoded.
const std::string& LongWav();

// The 44-byte header of a canonical 16-bit PCM file whose data chunk states dataBytes (the
// header of the intermediate file a FLAC source is decoded into).
std::string WavHeaderBytes(int channels, int sampleRate, uint32_t dataBytes);
