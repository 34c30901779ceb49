// The processors the process may run on.
#pragma once

#include <cstdint>

namespace platform {

// The number of processors the process may run on: the processors of its affinity mask (which
// `taskset` or a container's CPU set narrows), not the machine's count. At least 1.
int32_t UsableProcessorCount();

}  // namespace platform
