/*
 * Turns a speaker layout into a left and a right weight per channel, then applies them one sample
 * frame at a time. MakeStereoDownmix pairs the channels with the mask's bits and fills the
 * StereoDownmix, which MixFrame only reads. It must have returned true first: on false, mix keeps
 * its earlier content.
 */
#include "core/downmix.h"

#include <cmath>

namespace {

constexpr float kMinus3dB = 0.70710678f;

int16_t Round16(float value) {
  // Rounding and limiting come before the cast, which is undefined for a value outside int16_t.
  float rounded = std::nearbyint(value);
  if (rounded > 32767.0f) return 32767;
  if (rounded < -32768.0f) return -32768;
  return static_cast<int16_t>(rounded);
}

int32_t BitCount(uint32_t mask) {
  int32_t count = 0;
  for (; mask != 0; mask &= mask - 1) ++count;
  return count;
}

}  // namespace

uint32_t DefaultChannelMask(int32_t channels) {
  constexpr uint32_t kFront = kSpeakerFrontLeft | kSpeakerFrontRight;
  constexpr uint32_t kBack = kSpeakerBackLeft | kSpeakerBackRight;
  constexpr uint32_t kSide = kSpeakerSideLeft | kSpeakerSideRight;
  switch (channels) {
    case 3:
      return kFront | kSpeakerFrontCenter;
    case 4:
      return kFront | kBack;
    case 5:
      return kFront | kSpeakerFrontCenter | kBack;
    case 6:
      return kFront | kSpeakerFrontCenter | kSpeakerLowFrequency | kBack;
    case 7:
      return kFront | kSpeakerFrontCenter | kSpeakerLowFrequency | kSpeakerBackCenter | kSide;
    case 8:
      return kFront | kSpeakerFrontCenter | kSpeakerLowFrequency | kBack | kSide;
    default:
      return 0;
  }
}

bool MakeStereoDownmix(int32_t channels, uint32_t mask, StereoDownmix& mix) {
  if (channels < 3 || channels > kMaxMixedChannels) return false;
  // A mask with more bits than channels stays, its highest bits unused: 0x3F with 3 channels gives
  // left, right and centre.
  if (BitCount(mask) < channels) mask = DefaultChannelMask(channels);
  mix = StereoDownmix();
  mix.channels = channels;
  float leftSum = 0, rightSum = 0;
  uint32_t bits = mask;
  for (int32_t channel = 0; channel < channels; ++channel) {
    // Takes the lowest bit still set, which the next line clears: 0x3F gives 0x1 and leaves 0x3E.
    const uint32_t speaker = bits & ~(bits - 1);
    bits &= bits - 1;
    float left = 0, right = 0;
    switch (speaker) {
      case kSpeakerFrontLeft:
        left = 1;
        break;
      case kSpeakerFrontRight:
        right = 1;
        break;
      case kSpeakerFrontCenter:
        left = right = kMinus3dB;
        break;
      case kSpeakerBackLeft:
      case kSpeakerSideLeft:
      case kSpeakerFrontLeftOfCenter:
        left = kMinus3dB;
        break;
      case kSpeakerBackRight:
      case kSpeakerSideRight:
      case kSpeakerFrontRightOfCenter:
        right = kMinus3dB;
        break;
      case kSpeakerBackCenter:
        left = right = 0.5f;
        break;
      default:  // the low-frequency channel and the speakers above the listener
        break;
    }
    mix.left[channel] = left;
    mix.right[channel] = right;
    leftSum += left;
    rightSum += right;
  }
  // Both sides are divided by the larger sum, which keeps their balance. For 5.1 each sum is 1 +
  // 0.707 + 0.707 = 2.414, so a front channel ends at 0.414, centre and back at 0.293. When no
  // channel has a weight, the sum is 0 and the mix stays silent.
  const float sum = leftSum > rightSum ? leftSum : rightSum;
  if (sum > 0) {
    for (int32_t channel = 0; channel < channels; ++channel) {
      mix.left[channel] /= sum;
      mix.right[channel] /= sum;
    }
  }
  return true;
}

void MixFrame(const StereoDownmix& mix, const int32_t* samples, float scale, int16_t& left,
              int16_t& right) {
  float l = 0, r = 0;
  for (int32_t channel = 0; channel < mix.channels; ++channel) {
    l += mix.left[channel] * static_cast<float>(samples[channel]);
    r += mix.right[channel] * static_cast<float>(samples[channel]);
  }
  left = Round16(l * scale);
  right = Round16(r * scale);
}
