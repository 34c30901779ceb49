/*
 * Spells each byte as two digits, high half first; Hex lays its value out most significant byte
 * first, so 0x1F gives fourteen zeros and then "1f".
 */
#include "core/digest.h"

std::string HexOf(const void* bytes, size_t count) {
  static const char kDigits[] = "0123456789abcdef";
  const unsigned char* at = static_cast<const unsigned char*>(bytes);
  std::string text;
  text.reserve(count * 2);
  for (size_t i = 0; i < count; ++i) {
    text.push_back(kDigits[at[i] >> 4]);
    text.push_back(kDigits[at[i] & 0xF]);
  }
  return text;
}

std::string Digest64::Hex() const {
  unsigned char bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(value_ >> (56 - 8 * i));
  return HexOf(bytes, sizeof bytes);
}
