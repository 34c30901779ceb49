// UTF-8, the one codec of the platform layer: strict decoding (no overlong forms, no
// surrogates, nothing above U+10FFFF), encoding, and the escape that carries bytes which are
// not UTF-8 through 16-bit text (U+DC80 + (byte - 0x80), as Python's "surrogateescape").
#pragma once

#include <cstdint>

namespace platform {

// Bytes of the sequence a lead byte begins (1 for ASCII, 2 to 4), 0 for a byte that can
// begin none.
int32_t Utf8SequenceLength(uint8_t lead);

// Decodes the sequence at bytes (count bytes available): returns its length and puts its code
// point in codePoint; 0 when the bytes there are no valid sequence or it is cut short.
int32_t DecodeUtf8(const uint8_t* bytes, int32_t count, char32_t& codePoint);

// Writes the UTF-8 form of a code point (not a surrogate, below U+110000) to out, which has
// room for 4 bytes; returns the count.
int32_t EncodeUtf8(char32_t codePoint, char* out);

// The escape of a byte that is part of no valid sequence; only 0x80 to 0xFF can need one.
constexpr char16_t EscapeByte(uint8_t byte) {
  return static_cast<char16_t>(0xDC00 + byte);
}
constexpr bool IsEscapedByte(char32_t unit) {
  return unit >= 0xDC80 && unit <= 0xDCFF;
}
constexpr uint8_t EscapedByte(char32_t unit) {
  return static_cast<uint8_t>(unit - 0xDC00);
}

}  // namespace platform
