// Turning a WAV source's stored samples into the 16-bit samples the engine takes.
#pragma once

#include <cstdint>

struct StereoDownmix;

// The format codes of a WAV format record that the reader understands.
constexpr uint16_t kWaveFormatPcm = 1;
constexpr uint16_t kWaveFormatFloat = 3;
constexpr uint16_t kWaveFormatExtensible = 0xFFFE;

// How one stored sample looks.
enum class SampleType : uint8_t {
  kUnsupported,
  kUnsigned8,  // PCM of 1 to 8 bits, unsigned, 128 is silence
  kSigned16,   // PCM of 9 to 16 bits, left-justified in 2 bytes
  kSigned24,   // PCM of 17 to 24 bits in 3 bytes
  kSigned32,   // PCM of 25 to 32 bits in 4 bytes
  kFloat32,
  kFloat64,
};

// The sample type of a format code (PCM or float; an extensible record must be resolved to its
// subformat first) with its bits per sample.
SampleType SampleTypeOf(uint16_t formatTag, uint16_t bitsPerSample);

// The bytes one stored sample takes; 0 for kUnsupported.
int32_t SampleBytes(SampleType type);

// Converts bytes bytes of interleaved samples at buffer, in place, into 16-bit samples and
// returns how many there are. 8- and 16-bit sources of one or two channels convert every
// sample (an odd trailing byte of 16-bit data is dropped). Every other source keeps whole
// frames only and of each frame its first two channels, or with mix (for a source of
// mix->channels channels) the stereo pair mixed from all of them; wider integers and floats
// are rounded to nearest and clamped. The buffer must hold 2 bytes for every sample returned.
int32_t ConvertToInt16(uint8_t* buffer, int32_t bytes, SampleType type, int32_t channels,
                       const StereoDownmix* mix = nullptr);

// Mixes interleaved stereo down in place: each pair becomes (left + right) >> 1 with the sign
// kept; an odd last sample is dropped. Returns the number of samples left.
int32_t MixToMono(int16_t* samples, int32_t count);
