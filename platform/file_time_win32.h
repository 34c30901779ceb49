// Windows: file times (100-nanosecond steps since 1601-01-01 UTC) as the layer's moments.
#pragma once

#include <windows.h>

#include <cstdint>

namespace platform {

// 100-nanosecond steps from 1601-01-01 to 1970-01-01.
constexpr int64_t kUnixEpochSteps = 116444736000000000LL;

inline int64_t StepsOf(const FILETIME& time) {
  return static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) |
                              time.dwLowDateTime);
}

// Nanoseconds since 1970-01-01 UTC.
inline int64_t NanosecondsOf(const FILETIME& time) {
  return (StepsOf(time) - kUnixEpochSteps) * 100;
}

}  // namespace platform
