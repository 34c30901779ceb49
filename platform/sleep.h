// Pausing the calling thread.
#pragma once

namespace platform {

void SleepMilliseconds(int milliseconds);

}  // namespace platform
