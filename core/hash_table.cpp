/*
 * Hashes String keys for the table with wrapping unsigned sums, so swapping whole 4-byte groups
 * gives the same hash.
 */
#include "core/hash_table.h"

#include <cstring>

uint32_t StringHash(const String& key) {
  constexpr uint32_t kSeed = 0x79E2BC9D;
  int32_t n = key.length;
  if (!key.data || n < 1) return kSeed;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(key.data);
  uint32_t hash = kSeed;
  // Clearing the low two bits rounds down to whole groups: n = 7 gives 4.
  int32_t whole = n & ~3;
  for (int32_t i = 0; i < whole; i += 4) {
    hash += bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 |
            static_cast<uint32_t>(bytes[i + 3]) << 24;
  }
  for (int32_t i = whole; i < n; i++)
    hash += static_cast<uint32_t>(static_cast<signed char>(bytes[i]));
  return hash + static_cast<uint32_t>(n);
}
