/*
 * Maps the process primitives onto single system calls.
 */
#include <time.h>
#include <unistd.h>

#include "platform/process_native.h"

namespace platform {

void EndProcessAtOnce(int code) {
  // _exit does not flush the C streams; ExitProcessNow does that beforehand.
  _exit(code);
}

void DeleteRegisteredFile(const char* path) {
  unlink(path);
}

void PauseForWriters() {
  struct timespec pause = {0, 50 * 1000 * 1000};
  nanosleep(&pause, nullptr);
}

}  // namespace platform
