/*
 * Sleeps the whole time: after a signal, nanosleep resumes with the remainder it left in wait.
 */
#include <time.h>

#include "platform/sleep.h"

namespace platform {

void SleepMilliseconds(int milliseconds) {
  if (milliseconds <= 0) return;
  timespec wait{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (nanosleep(&wait, &wait) != 0) {
  }
}

}  // namespace platform
