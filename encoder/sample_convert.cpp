#include "encoder/sample_convert.h"

#include <cmath>
#include <cstring>

#include "core/downmix.h"

namespace {

int16_t Clamp16(int64_t value) {
  if (value > 32767) return 32767;
  if (value < -32768) return -32768;
  return static_cast<int16_t>(value);
}

// A signed integer sample of 2 to 4 little-endian bytes, placed in the top of 32 bits.
int32_t LoadInteger(const uint8_t* p, int32_t bytes) {
  uint32_t value = 0;
  for (int32_t i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(p[i]) << (8 * (4 - bytes + i));
  return static_cast<int32_t>(value);
}

int16_t FromFloat(double x) {
  if (std::isnan(x)) return 0;
  double scaled = x * 32768.0;
  if (scaled >= 32767.0) return 32767;
  if (scaled <= -32768.0) return -32768;
  return static_cast<int16_t>(std::floor(scaled + 0.5));
}

int16_t LoadSample(const uint8_t* p, SampleType type) {
  switch (type) {
    case SampleType::kFloat32: {
      float x;
      memcpy(&x, p, sizeof(x));
      return FromFloat(x);
    }
    case SampleType::kFloat64: {
      double x;
      memcpy(&x, p, sizeof(x));
      return FromFloat(x);
    }
    default: {
      // Round the top 16 of 32 bits to nearest.
      int64_t value = LoadInteger(p, SampleBytes(type));
      return Clamp16((value + 0x8000) >> 16);
    }
  }
}

// Unsigned 8-bit samples become (b - 128) * 256, from the last backwards so the wider result
// never overwrites a byte still to be read.
void Widen8(uint8_t* buffer, int32_t count) {
  for (int32_t i = count - 1; i >= 0; --i) {
    int16_t value = static_cast<int16_t>((buffer[i] - 128) * 256);
    memcpy(buffer + 2 * i, &value, sizeof(value));
  }
}

}  // namespace

SampleType SampleTypeOf(uint16_t formatTag, uint16_t bitsPerSample) {
  if (formatTag == kWaveFormatFloat) {
    if (bitsPerSample == 32) return SampleType::kFloat32;
    if (bitsPerSample == 64) return SampleType::kFloat64;
    return SampleType::kUnsupported;
  }
  if (formatTag != kWaveFormatPcm || bitsPerSample == 0 || bitsPerSample > 32)
    return SampleType::kUnsupported;
  static constexpr SampleType kByContainer[] = {SampleType::kUnsigned8, SampleType::kSigned16,
                                                SampleType::kSigned24, SampleType::kSigned32};
  return kByContainer[(bitsPerSample + 7) / 8 - 1];
}

int32_t SampleBytes(SampleType type) {
  switch (type) {
    case SampleType::kUnsigned8:
      return 1;
    case SampleType::kSigned16:
      return 2;
    case SampleType::kSigned24:
      return 3;
    case SampleType::kSigned32:
    case SampleType::kFloat32:
      return 4;
    case SampleType::kFloat64:
      return 8;
    case SampleType::kUnsupported:
      break;
  }
  return 0;
}

int32_t ConvertToInt16(uint8_t* buffer, int32_t bytes, SampleType type, int32_t channels,
                       const StereoDownmix* mix) {
  int32_t size = SampleBytes(type);
  if (size == 0 || channels <= 0 || bytes <= 0) return 0;
  if (channels <= 2 && type == SampleType::kUnsigned8) {
    Widen8(buffer, bytes);
    return bytes;
  }
  if (channels <= 2 && type == SampleType::kSigned16) return bytes / 2;

  int32_t kept = channels < 2 ? channels : 2;
  int32_t frames = bytes / (size * channels);
  int32_t count = frames * kept;
  if (mix != nullptr && mix->channels == channels) {
    // Each frame's channels at 16 bits, then mixed into the pair, which lands before them.
    int32_t values[kMaxMixedChannels];
    for (int32_t f = 0; f < frames; ++f) {
      const uint8_t* frame = buffer + static_cast<int64_t>(f) * size * channels;
      for (int32_t c = 0; c < channels; ++c)
        values[c] = type == SampleType::kUnsigned8 ? (frame[c] - 128) * 256
                                                   : LoadSample(frame + c * size, type);
      int16_t pair[2];
      MixFrame(*mix, values, 1.0f, pair[0], pair[1]);
      memcpy(buffer + 4 * f, pair, sizeof(pair));
    }
    return count;
  }
  if (type == SampleType::kUnsigned8) {
    // Drop the extra channels first (the bytes only move forward), then widen.
    for (int32_t f = 0; f < frames; ++f) memmove(buffer + f * kept, buffer + f * channels, kept);
    Widen8(buffer, count);
    return count;
  }
  // Every result (2 bytes) lands at or before its source sample (at least 2 bytes), so a
  // forward pass in place never overwrites a sample still to be read.
  int32_t out = 0;
  for (int32_t f = 0; f < frames; ++f) {
    const uint8_t* frame = buffer + static_cast<int64_t>(f) * size * channels;
    for (int32_t c = 0; c < kept; ++c) {
      int16_t value = LoadSample(frame + c * size, type);
      memcpy(buffer + 2 * out++, &value, sizeof(value));
    }
  }
  return count;
}

int32_t MixToMono(int16_t* samples, int32_t count) {
  int32_t pairs = count / 2;
  for (int32_t i = 0; i < pairs; ++i) {
    int32_t sum = samples[2 * i] + samples[2 * i + 1];
    samples[i] = static_cast<int16_t>(sum >> 1);
  }
  return pairs;
}
