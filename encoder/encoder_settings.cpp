/*
 * Checks numeric encoder settings against a fixed table or a range and stores those that pass. The
 * checking setters hand their verdict to one helper, which writes the field and returns the
 * verdict to the caller. No setter looks at another field, so they can be called in any order.
 */
#include "encoder/encoder_settings.h"

namespace {

constexpr int32_t kSampleRates[] = {32000, 44100, 48000};
constexpr int32_t kBitRates[] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};

template <typename Table>
bool InTable(const Table& table, int32_t value) {
  for (int32_t entry : table) {
    if (entry == value) return true;
  }
  return false;
}

// lower <= value <= upper, compared as unsigned after subtracting lower so that every
// value below lower wraps to a large number.
bool InRange(int32_t value, int32_t lower, int32_t upper) {
  // For 32 to 320 the allowed distance is 288: 320 gives 288 and passes, 31 wraps to 4294967295
  // and fails. Casting before subtracting avoids signed overflow for values near INT32_MIN.
  return static_cast<uint32_t>(value) - static_cast<uint32_t>(lower) <=
         static_cast<uint32_t>(upper - lower);
}

bool StoreIf(bool accepted, int32_t& field, int32_t value) {
  if (accepted) field = value;
  return accepted;
}

}  // namespace

void EncoderSettings::SetBitRateMode(BitRateMode mode) {
  // There is no default, so a value outside the three enumerators leaves vbrMethod as it was.
  switch (mode) {
    case BitRateMode::kCbr:
      vbrMethod = kVbrMethodNone;
      return;
    case BitRateMode::kVbr:
      vbrMethod = kVbrMethodMtrh;
      return;
    case BitRateMode::kAbr:
      vbrMethod = kVbrMethodAbr;
      return;
  }
}

bool EncoderSettings::SetSampleRate(int32_t hz) {
  return StoreIf(InTable(kSampleRates, hz), sampleRate, hz);
}

bool EncoderSettings::SetCbrBitRate(int32_t kbps) {
  return StoreIf(InTable(kBitRates, kbps), cbrBitRate, kbps);
}

bool EncoderSettings::SetMinBitRate(int32_t kbps) {
  return StoreIf(InTable(kBitRates, kbps), minBitRate, kbps);
}

bool EncoderSettings::SetMaxBitRate(int32_t kbps) {
  return StoreIf(InTable(kBitRates, kbps), maxBitRate, kbps);
}

bool EncoderSettings::SetAbrBitRate(int32_t kbps) {
  return StoreIf(InRange(kbps, 32, 320), abrBitRate, kbps);
}

bool EncoderSettings::SetQuality(int32_t level) {
  return StoreIf(InRange(level, 0, 9), quality, level);
}

bool EncoderSettings::SetVbrQuality(int32_t level) {
  return StoreIf(InRange(level, 0, 9), vbrQuality, level);
}

int32_t SampleRateAt(int32_t index) {
  // Counted from the table, so the index bound follows when a rate is added.
  constexpr int32_t kCount = sizeof(kSampleRates) / sizeof(kSampleRates[0]);
  return InRange(index, 0, kCount - 1) ? kSampleRates[index] : 0;
}
