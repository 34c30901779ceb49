#pragma once

#include <cstdint>

namespace platform {

// The system's millisecond tick counter: milliseconds of a monotonic clock, cut to 32 bits,
// so it wraps about every 49.7 days.
uint32_t TickCount();

// Replaces the tick source (tests feed their own counter); null restores the system clock.
// Returns the previous source.
using TickSource = uint32_t (*)();
TickSource SetTickSource(TickSource source);

// The system's own counter, which TickCount reads when no test source is set.
uint32_t SystemTickCount();

}  // namespace platform
