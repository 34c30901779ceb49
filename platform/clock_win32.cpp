/*
 * GetTickCount already yields wrapping 32-bit milliseconds, so nothing is converted.
 */
#include <windows.h>

#include "platform/clock.h"

namespace platform {

uint32_t SystemTickCount() {
  return GetTickCount();
}

}  // namespace platform
