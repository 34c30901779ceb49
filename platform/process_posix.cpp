#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/process.h"

namespace {

// Read by a signal handler: the path is complete whenever the flag is set.
char partialPath[PATH_MAX];
volatile sig_atomic_t partialSet = 0;

}  // namespace

void ExitProcessNow(int code) {
  std::fflush(nullptr);
  _exit(code);
}

void SetPartialOutputFile(const char* path) {
  partialSet = 0;
  if (!path || std::strlen(path) >= sizeof partialPath) return;
  std::strcpy(partialPath, path);
  partialSet = 1;
}

void RemovePartialOutputFile() {
  if (partialSet) unlink(partialPath);
}
