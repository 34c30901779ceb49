/*
 * Runs the optional hook, then flushes and ends the process.
 */
#include "platform/process.h"

#include <cstdio>

#include "platform/process_native.h"

namespace platform {

namespace {

ProcessExitHook exitHook = nullptr;

}  // namespace

void SetProcessExitHook(ProcessExitHook hook) {
  exitHook = hook;
}

void ExitProcessNow(int code) {
  if (exitHook) exitHook(code);
  // EndProcessAtOnce runs no exit handlers, so buffered output would be lost without this.
  std::fflush(nullptr);
  EndProcessAtOnce(code);
}

}  // namespace platform
