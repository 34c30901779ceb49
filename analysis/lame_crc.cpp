// The CRC of the LAME tag and of its music: CRC-16 with the polynomial 0x8005, bits least
// significant first, no start value. A table gives it a byte at a time; where the processor
// multiplies without carries (PCLMULQDQ), long runs are folded 16 bytes at a time instead,
// about twenty times as fast, which is what lets --check read a library as fast as it can
// be read; with 512-bit registers (VPCLMULQDQ), 64 bytes at a time.
#include "analysis/stream_headers.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KORVEN_FOLDED_CRC 1
// 64-bit Windows compilers keep the stack 16-byte aligned only, which wide registers spilled
// there need more than: the wide folding is left to the other systems.
#if !defined(_WIN32)
#define KORVEN_WIDE_FOLDED_CRC 1
#endif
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

// The four states of the last 64 bytes before at folded into one, the 16-byte blocks after
// them folded in, and the CRC of that with the bytes that are left.
__attribute__((target("pclmul,sse2"))) uint32_t FinishFolding(__m128i s0, __m128i s1, __m128i s2,
                                                              __m128i s3, const uint8_t* bytes,
                                                              int64_t at, int64_t n) {
  const __m128i by128 = _mm_set_epi64x(static_cast<long long>(kFold128Low),
                                       static_cast<long long>(kFold128High));
  __m128i state = _mm_xor_si128(Fold(s0, by128), s1);
  state = _mm_xor_si128(Fold(state, by128), s2);
  state = _mm_xor_si128(Fold(state, by128), s3);
  for (; at + 16 <= n; at += 16) state = _mm_xor_si128(Fold(state, by128), Load(bytes + at));
  // The state is congruent to the data: its CRC is the data's.
  alignas(16) uint8_t folded[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(folded), state);
  return TableCrc(TableCrc(0, folded, 16), bytes + at, n - at);
}

__attribute__((target("pclmul,sse2"))) uint32_t FoldedCrc(uint32_t crc, const uint8_t* bytes,
                                                          int64_t n) {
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
  return FinishFolding(s0, s1, s2, s3, bytes, at, n);
}

#if defined(KORVEN_WIDE_FOLDED_CRC)

// Sixteen states side by side in four 512-bit registers, each 256 bytes ahead of itself, where
// the processor multiplies four pairs at once (VPCLMULQDQ): about five times as fast again.
constexpr uint64_t kFold2048High = Reflected64(PowerModP(2048 + 64 - 1));
constexpr uint64_t kFold2048Low = Reflected64(PowerModP(2048 - 1));

__attribute__((target("avx512f,vpclmulqdq"))) inline __m512i Fold4(__m512i state,
                                                                    __m512i constants) {
  return _mm512_xor_si512(_mm512_clmulepi64_epi128(state, constants, 0x00),
                          _mm512_clmulepi64_epi128(state, constants, 0x11));
}

__attribute__((target("avx512f,vpclmulqdq"))) inline __m512i Load4(const uint8_t* bytes) {
  return _mm512_loadu_si512(bytes);
}

// The CRC of n >= 256 bytes: the sixteen states folded down to the four FoldedCrc has.
__attribute__((target("avx512f,vpclmulqdq,pclmul,sse2"))) uint32_t WideFoldedCrc(
    uint32_t crc, const uint8_t* bytes, int64_t n) {
  // Each 128-bit lane: the high-half constant in its low 64 bits, as for Fold.
  const __m512i by2048 = _mm512_set_epi64(
      static_cast<long long>(kFold2048Low), static_cast<long long>(kFold2048High),
      static_cast<long long>(kFold2048Low), static_cast<long long>(kFold2048High),
      static_cast<long long>(kFold2048Low), static_cast<long long>(kFold2048High),
      static_cast<long long>(kFold2048Low), static_cast<long long>(kFold2048High));
  const __m512i by512 = _mm512_set_epi64(
      static_cast<long long>(kFold512Low), static_cast<long long>(kFold512High),
      static_cast<long long>(kFold512Low), static_cast<long long>(kFold512High),
      static_cast<long long>(kFold512Low), static_cast<long long>(kFold512High),
      static_cast<long long>(kFold512Low), static_cast<long long>(kFold512High));
  // The start value enters the first two bytes.
  __m512i z0 = _mm512_xor_si512(Load4(bytes), _mm512_set_epi64(0, 0, 0, 0, 0, 0, 0, crc & 0xFFFF));
  __m512i z1 = Load4(bytes + 64), z2 = Load4(bytes + 128), z3 = Load4(bytes + 192);
  int64_t at = 256;
  for (; at + 256 <= n; at += 256) {
    z0 = _mm512_xor_si512(Fold4(z0, by2048), Load4(bytes + at));
    z1 = _mm512_xor_si512(Fold4(z1, by2048), Load4(bytes + at + 64));
    z2 = _mm512_xor_si512(Fold4(z2, by2048), Load4(bytes + at + 128));
    z3 = _mm512_xor_si512(Fold4(z3, by2048), Load4(bytes + at + 192));
  }
  __m512i z = _mm512_xor_si512(Fold4(z0, by512), z1);
  z = _mm512_xor_si512(Fold4(z, by512), z2);
  z = _mm512_xor_si512(Fold4(z, by512), z3);
  // The four states of the last 64 bytes, as FoldedCrc has them.
  uint8_t lanes[64];
  _mm512_storeu_si512(lanes, z);
  return FinishFolding(Load(lanes), Load(lanes + 16), Load(lanes + 32), Load(lanes + 48), bytes,
                       at, n);
}

bool CanFoldWide() {
  static const bool can = __builtin_cpu_supports("avx512f") &&
                          __builtin_cpu_supports("vpclmulqdq") && __builtin_cpu_supports("pclmul");
  return can;
}

#endif

bool CanFold() {
  static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
  return can;
}

#endif

}  // namespace

uint32_t LameCrc16(uint32_t crc, const uint8_t* bytes, int64_t n) {
#if defined(KORVEN_FOLDED_CRC)
#if defined(KORVEN_WIDE_FOLDED_CRC)
  if (n >= 1024 && CanFoldWide()) return WideFoldedCrc(crc, bytes, n);
#endif
  if (n >= 128 && CanFold()) return FoldedCrc(crc, bytes, n);
#endif
  return TableCrc(crc, bytes, n);
}

namespace {

// The product of two polynomials mod P, in the CRC's bit order: bit 15 is x^0, bit 0 x^15.
uint32_t MultiplyModP(uint32_t a, uint32_t b) {
  uint32_t product = 0;
  for (uint32_t bit = 0x8000; bit != 0; bit >>= 1) {
    if (a & bit) product ^= b;
    b = (b & 1) ? (b >> 1) ^ 0xA001 : b >> 1;
  }
  return product;
}

}  // namespace

uint32_t LameCrc16Joined(uint32_t first, uint32_t second, int64_t secondBytes) {
  // The CRC is linear: running on over the second run's bytes multiplies the first CRC by
  // x^(8 n) mod P and adds the second's. The power by repeated squaring of x^8.
  uint32_t power = 0x8000, square = 0x0080;
  for (uint64_t n = static_cast<uint64_t>(secondBytes); n != 0; n >>= 1) {
    if (n & 1) power = MultiplyModP(power, square);
    square = MultiplyModP(square, square);
  }
  return MultiplyModP(first & 0xFFFF, power) ^ second;
}
