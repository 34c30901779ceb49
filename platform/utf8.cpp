/*
 * Converts between UTF-8 bytes and code points one sequence at a time, keeping no state. Decoding
 * takes a length from the lead byte, checks the continuation bytes and only then assembles the
 * value, so a refused sequence leaves codePoint untouched. Encoding picks the shortest form by
 * magnitude and does not check that the value is a valid code point.
 */
#include "platform/utf8.h"

namespace platform {

int32_t Utf8SequenceLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  // C0 and C1 could begin only overlong forms of ASCII, so they fall through to 0 as continuation
  // bytes do.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

int32_t DecodeUtf8(const uint8_t* bytes, int32_t count, char32_t& codePoint) {
  if (count <= 0) return 0;
  const uint8_t lead = bytes[0];
  const int32_t length = Utf8SequenceLength(lead);
  if (length == 0 || count < length) return 0;
  if (length == 1) {
    codePoint = lead;
    return 1;
  }
  // The second byte's range rules out overlong forms, surrogates and values past U+10FFFF.
  uint8_t low = 0x80, high = 0xBF;
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;
  if (bytes[1] < low || bytes[1] > high) return 0;
  for (int32_t i = 2; i < length; ++i) {
    if ((bytes[i] & 0xC0) != 0x80) return 0;
  }
  // The mask keeps the lead's payload bits: for E2 82 AC it is 0x7F >> 3 = 0x0F, which leaves 2,
  // and the loop then builds 0x82 and 0x20AC.
  char32_t value = lead & (0x7F >> length);
  for (int32_t i = 1; i < length; ++i) value = (value << 6) | (bytes[i] & 0x3F);
  codePoint = value;
  return length;
}

int32_t EncodeUtf8(char32_t codePoint, char* out) {
  if (codePoint < 0x80) {
    out[0] = static_cast<char>(codePoint);
    return 1;
  }
  if (codePoint < 0x800) {
    out[0] = static_cast<char>(0xC0 | codePoint >> 6);
    out[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 2;
  }
  if (codePoint < 0x10000) {
    out[0] = static_cast<char>(0xE0 | codePoint >> 12);
    out[1] = static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
    out[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | codePoint >> 18);
  out[1] = static_cast<char>(0x80 | (codePoint >> 12 & 0x3F));
  out[2] = static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
  out[3] = static_cast<char>(0x80 | (codePoint & 0x3F));
  return 4;
}

}  // namespace platform
