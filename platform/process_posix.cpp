#include <time.h>
#include <unistd.h>

#include <cstdio>

#include "platform/process.h"
#include "platform/process_native.h"

namespace {

ProcessExitHook exitHook = nullptr;

}  // namespace

void SetProcessExitHook(ProcessExitHook hook) {
  exitHook = hook;
}

void ExitProcessNow(int code) {
  if (exitHook) exitHook(code);
  std::fflush(nullptr);
  _exit(code);
}

void DeleteRegisteredFile(const char* path) {
  unlink(path);
}

void PauseForWriters() {
  struct timespec pause = {0, 50 * 1000 * 1000};
  nanosleep(&pause, nullptr);
}
