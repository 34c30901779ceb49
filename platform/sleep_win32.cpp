/*
 * Skips zero and negative times; cast to DWORD, -1 would mean INFINITE.
 */
#include <windows.h>

#include "platform/sleep.h"

namespace platform {

void SleepMilliseconds(int milliseconds) {
  if (milliseconds > 0) Sleep(static_cast<DWORD>(milliseconds));
}

}  // namespace platform
