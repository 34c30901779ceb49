#include <unistd.h>

#include <cstdio>

#include "platform/process.h"

void ExitProcessNow(int code) {
  std::fflush(nullptr);
  _exit(code);
}
