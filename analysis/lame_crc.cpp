// The CRC of the LAME tag and of its music: CRC-16 with the polynomial 0x8005, bits least
// significant first, no start value. A table gives it a byte at a time; where the processor
// multiplies without carries (PCLMULQDQ), long runs are folded 16 bytes at a time instead,
// about twenty times as fast, which is what lets --check read a library as fast as it can
// be read.
#include "analysis/stream_headers.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KORVEN_FOLDED_CRC 1
#endif

namespace {

struct Crc16Table {
  uint16_t values[256];
  constexpr Crc16Table() : values() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t crc = i;
      for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
      values[i] = static_cast<uint16_t>(crc);
    }
  }
};
constexpr Crc16Table kTable;

uint32_t TableCrc(uint32_t crc, const uint8_t* bytes, int64_t n) {
  for (int64_t i = 0; i < n; ++i) crc = (crc >> 8) ^ kTable.values[(crc ^ bytes[i]) & 0xFF];
  return crc;
}

#if defined(KORVEN_FOLDED_CRC)

// x^n mod P for P = x^16 + x^15 + x^2 + 1, as a polynomial of degree below 16 (bit j: x^j).
constexpr uint32_t PowerModP(int n) {
  uint32_t r = 1;
  for (int i = 0; i < n; ++i) {
    r <<= 1;
    if (r & 0x10000) r ^= 0x18005;
  }
  return r;
}

// A polynomial of degree below 64 in the bit order of the data: x^j at bit 63 - j.
constexpr uint64_t Reflected64(uint32_t polynomial) {
  uint64_t r = 0;
  for (int j = 0; j < 16; ++j) {
    if (polynomial & (1u << j)) r |= uint64_t{1} << (63 - j);
  }
  return r;
}

// A block of 16 bytes is the polynomial with the first bit (bit 0 of byte 0) at x^127. The
// state F followed by data d bits further on is F·x^d + ..., and F·x^d = H·x^(d+64) + L·x^d
// for its halves H (bytes 0-7) and L (bytes 8-15): both are multiplied by those powers
// reduced mod P, which keeps the state congruent to the data so far. A carry-less product of
// two operands in data order stands one bit short of the state's order (one factor x), so the
// powers are taken one lower.
constexpr uint64_t kFold128High = Reflected64(PowerModP(128 + 64 - 1));
constexpr uint64_t kFold128Low = Reflected64(PowerModP(128 - 1));
// Four states side by side, each 64 bytes ahead of itself.
constexpr uint64_t kFold512High = Reflected64(PowerModP(512 + 64 - 1));
constexpr uint64_t kFold512Low = Reflected64(PowerModP(512 - 1));

// The state folded over the distance whose constants are given.
__attribute__((target("pclmul,sse2"))) inline __m128i Fold(__m128i state, __m128i constants) {
  return _mm_xor_si128(_mm_clmulepi64_si128(state, constants, 0x00),
                       _mm_clmulepi64_si128(state, constants, 0x11));
}

__attribute__((target("pclmul,sse2"))) inline __m128i Load(const uint8_t* bytes) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

__attribute__((target("pclmul,sse2"))) uint32_t FoldedCrc(uint32_t crc, const uint8_t* bytes,
                                                          int64_t n) {
  const __m128i by128 = _mm_set_epi64x(static_cast<long long>(kFold128Low),
                                       static_cast<long long>(kFold128High));
  const __m128i by512 = _mm_set_epi64x(static_cast<long long>(kFold512Low),
                                       static_cast<long long>(kFold512High));
  // The start value enters the first two bytes.
  __m128i s0 = _mm_xor_si128(Load(bytes), _mm_cvtsi32_si128(static_cast<int>(crc & 0xFFFF)));
  __m128i s1 = Load(bytes + 16), s2 = Load(bytes + 32), s3 = Load(bytes + 48);
  int64_t at = 64;
  for (; at + 64 <= n; at += 64) {
    s0 = _mm_xor_si128(Fold(s0, by512), Load(bytes + at));
    s1 = _mm_xor_si128(Fold(s1, by512), Load(bytes + at + 16));
    s2 = _mm_xor_si128(Fold(s2, by512), Load(bytes + at + 32));
    s3 = _mm_xor_si128(Fold(s3, by512), Load(bytes + at + 48));
  }
  __m128i state = _mm_xor_si128(Fold(s0, by128), s1);
  state = _mm_xor_si128(Fold(state, by128), s2);
  state = _mm_xor_si128(Fold(state, by128), s3);
  for (; at + 16 <= n; at += 16) state = _mm_xor_si128(Fold(state, by128), Load(bytes + at));
  // The state is congruent to the data: its CRC is the data's.
  alignas(16) uint8_t folded[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(folded), state);
  return TableCrc(TableCrc(0, folded, 16), bytes + at, n - at);
}

bool CanFold() {
  static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
  return can;
}

#endif

}  // namespace

uint32_t LameCrc16(uint32_t crc, const uint8_t* bytes, int64_t n) {
#if defined(KORVEN_FOLDED_CRC)
  if (n >= 128 && CanFold()) return FoldedCrc(crc, bytes, n);
#endif
  return TableCrc(crc, bytes, n);
}
