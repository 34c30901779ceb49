// A 64-bit digest of bytes (FNV-1a): the same bytes always give the same value, on every
// system, so that it can be stored and compared by a later run. Not for secrets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class Digest64 {
 public:
  static constexpr uint64_t kStart = 0xcbf29ce484222325ull;

  void Add(const void* bytes, size_t count) {
    const unsigned char* at = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < count; ++i) {
      value_ ^= at[i];
      value_ *= 0x100000001b3ull;
    }
  }
  // A number as its 8 bytes, least significant first.
  void AddNumber(uint64_t number) {
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(number >> (8 * i));
    Add(bytes, sizeof bytes);
  }
  uint64_t value() const { return value_; }
  // The value as 16 lower-case hexadecimal digits.
  std::string Hex() const;

 private:
  uint64_t value_ = kStart;
};

// bytes as lower-case hexadecimal digits, two per byte.
std::string HexOf(const void* bytes, size_t count);
