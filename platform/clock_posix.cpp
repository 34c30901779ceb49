/*
 * Derives milliseconds from the monotonic clock.
 */
#include <time.h>

#include "platform/clock.h"

namespace platform {

uint32_t SystemTickCount() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  uint64_t ms =
      static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  // Keeps the low 32 bits: 4294967296 ms becomes 0.
  return static_cast<uint32_t>(ms);
}

}  // namespace platform
