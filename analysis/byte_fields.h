// Numbers stored in byte arrays, in either byte order, and 64-bit results cut to 32 bits.
#pragma once

#include <cstdint>

inline uint32_t LittleEndian32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline uint32_t BigEndian32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

inline uint32_t BigEndian16(const uint8_t* p) {
  return static_cast<uint32_t>(p[0] << 8 | p[1]);
}

// A 64-bit result brought into the 32-bit range, saturating at its ends.
inline int32_t ClampToInt32(int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}
