/*
 * Counts the processors in the process's affinity mask, falling back to the machine's count, then
 * 1.
 */
#include <windows.h>

#include <thread>

#include "platform/processors.h"

namespace platform {

int32_t UsableProcessorCount() {
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    int32_t count = 0;
    // Each step clears the lowest set bit: 1011 takes three.
    for (; process != 0; process &= process - 1) ++count;
    return count;
  }
  const unsigned machine = std::thread::hardware_concurrency();
  return machine > 0 ? static_cast<int32_t>(machine) : 1;
}

}  // namespace platform
