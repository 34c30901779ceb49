// Numbers stored in byte arrays: read and written in little-endian order (RIFF, WAV), read in
// big-endian order (MPEG, ID3).
#pragma once

#include <cstdint>

inline uint16_t LittleEndian16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline uint32_t LittleEndian32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline uint32_t BigEndian16(const uint8_t* p) {
  return static_cast<uint32_t>(p[0] << 8 | p[1]);
}

inline uint32_t BigEndian32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

inline void PutLittleEndian16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

inline void PutLittleEndian32(uint8_t* at, uint32_t value) {
  PutLittleEndian16(at, value & 0xFFFF);
  PutLittleEndian16(at + 2, value >> 16);
}
