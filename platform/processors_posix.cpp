#include <sched.h>
#include <unistd.h>

#include <thread>

#include "platform/processors.h"

namespace platform {

int32_t UsableProcessorCount() {
  // The mask is sized for the processors the system may have, past the 1024 of cpu_set_t.
  long configured = sysconf(_SC_NPROCESSORS_CONF);
  if (configured < 1) configured = 1;
  const size_t first = configured > 1024 ? static_cast<size_t>(configured) : 1024;
  for (size_t bits = first; bits <= (size_t{1} << 20); bits *= 2) {
    cpu_set_t* mask = CPU_ALLOC(bits);
    if (mask == nullptr) break;
    const size_t bytes = CPU_ALLOC_SIZE(bits);
    CPU_ZERO_S(bytes, mask);
    const bool got = sched_getaffinity(0, bytes, mask) == 0;
    const int count = got ? CPU_COUNT_S(bytes, mask) : 0;
    CPU_FREE(mask);
    if (got) return count > 0 ? count : 1;
    // EINVAL: the kernel's mask is larger than this one.
  }
  const unsigned machine = std::thread::hardware_concurrency();
  return machine > 0 ? static_cast<int32_t>(machine) : 1;
}

}  // namespace platform
