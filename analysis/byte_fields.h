// Numbers stored in byte arrays, in either byte order, and 64-bit results cut to 32 bits.
#pragma once

#include <cstdint>

#include "core/byte_order.h"

// A 64-bit result brought into the 32-bit range, saturating at its ends.
inline int32_t ClampToInt32(int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}
