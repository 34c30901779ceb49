// The encoder's settings with their defaults and the setters that check a value before
// taking it. EncoderEngine holds one EncoderSettings.
#pragma once

#include <cstdint>

// The engine's variable-bit-rate methods.
constexpr int32_t kVbrMethodNone = -1;
constexpr int32_t kVbrMethodMtrh = 3;
constexpr int32_t kVbrMethodAbr = 4;

// How the bit rate is chosen (/cbr, /vbr, /abr); SetBitRateMode stores its engine method.
enum class BitRateMode : int32_t { kCbr, kVbr, kAbr };

// How a stereo source's channels are encoded (/stereo, /mono); a mono source stays mono.
enum class ChannelMode : int32_t { kJointStereo, kStereo, kMono };

// channelMode, strictIso and crcSwitch are set directly; every other field through its
// setter. Each setter stores an accepted value and returns true, or returns false and
// changes nothing.
struct EncoderSettings {
  int32_t sampleRate = 0;                  // Hz announced to the engine; 0: the source's own rate
  ChannelMode channelMode = ChannelMode::kJointStereo;
  int32_t quality = 0;                     // 0 best .. 9 worst
  int32_t cbrBitRate = 320;                // kbps
  int32_t vbrMethod = kVbrMethodNone;
  int32_t vbrQuality = 0;    // 0 best .. 9 worst
  int32_t maxBitRate = 320;  // kbps, variable and average bit rate
  int32_t minBitRate = 128;  // kbps, variable and average bit rate
  int32_t abrBitRate = 320;  // kbps, average bit rate target
  bool strictIso = false;
  bool crcSwitch = false;  // set by /crc: turns the engine's CRC flag off

  // Stores the mode's vbrMethod.
  void SetBitRateMode(BitRateMode mode);
  // One of the MPEG-1 sample rates 32000, 44100, 48000.
  bool SetSampleRate(int32_t hz);
  // One of the 14 MPEG-1 Layer III bit rates, 32 to 320 kbps.
  bool SetCbrBitRate(int32_t kbps);
  bool SetMinBitRate(int32_t kbps);
  bool SetMaxBitRate(int32_t kbps);
  // Any value from 32 to 320 kbps.
  bool SetAbrBitRate(int32_t kbps);
  // 0 to 9.
  bool SetQuality(int32_t level);
  bool SetVbrQuality(int32_t level);
};

// The accepted sample rate at index 0, 1 or 2; 0 for any other index.
int32_t SampleRateAt(int32_t index);
