// Mixing a source of 3 to 8 channels down to stereo with the standard coefficients: each
// front channel to its side, the centre and the surround channels at 0.707 (-3 dB), a back
// centre at 0.5 to both sides, the low-frequency channel left out; the whole scaled so that
// the sum of a side's coefficients is 1, so that the mix cannot clip.
#pragma once

#include <cstdint>

// The speaker bits of a WAV channel mask.
constexpr uint32_t kSpeakerFrontLeft = 0x1;
constexpr uint32_t kSpeakerFrontRight = 0x2;
constexpr uint32_t kSpeakerFrontCenter = 0x4;
constexpr uint32_t kSpeakerLowFrequency = 0x8;
constexpr uint32_t kSpeakerBackLeft = 0x10;
constexpr uint32_t kSpeakerBackRight = 0x20;
constexpr uint32_t kSpeakerFrontLeftOfCenter = 0x40;
constexpr uint32_t kSpeakerFrontRightOfCenter = 0x80;
constexpr uint32_t kSpeakerBackCenter = 0x100;
constexpr uint32_t kSpeakerSideLeft = 0x200;
constexpr uint32_t kSpeakerSideRight = 0x400;

// The most channels mixed down.
constexpr int32_t kMaxMixedChannels = 8;

// The coefficients of each source channel in the left and the right output.
struct StereoDownmix {
  int32_t channels = 0;
  float left[kMaxMixedChannels] = {};
  float right[kMaxMixedChannels] = {};
};

// The layout of a channel count in FLAC's order, which is also WAV's default: 3 L R C,
// 4 FL FR BL BR, 5 FL FR C BL BR, 6 (5.1) FL FR C LFE BL BR, 7 (6.1) FL FR C LFE BC SL SR,
// 8 (7.1) FL FR C LFE BL BR SL SR. 0 for other counts.
uint32_t DefaultChannelMask(int32_t channels);

// The downmix of channels channels laid out as mask says (the channels take the mask's bits
// from the lowest; 0, or a mask with fewer bits than channels: the default layout). False for
// fewer than 3 or more than kMaxMixedChannels channels.
bool MakeStereoDownmix(int32_t channels, uint32_t mask, StereoDownmix& mix);

// One sample frame of the source's channels (each times scale gives its 16-bit value) mixed
// into left and right, rounded and limited to 16 bits.
void MixFrame(const StereoDownmix& mix, const int32_t* samples, float scale, int16_t& left,
              int16_t& right);
