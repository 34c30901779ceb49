// The command line (see parser_inputs.h). The paths that end the process (a bad switch or
// value, the usage) come back here instead, as an exception thrown from the process-exit hook
// (the fuzz build compiles the libraries with exceptions for this).
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "fuzz/parser_inputs.h"
#include "platform/process.h"

namespace {

struct ProcessEnd {
  int code;
};

[[noreturn]] void BackToTheFuzzer(int code) {
  throw ProcessEnd{code};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The program's messages and usage text would flood the fuzzer's own output.
  int null = open("/dev/null", O_WRONLY);
  if (null >= 0) dup2(null, STDOUT_FILENO);
  platform::SetProcessExitHook(BackToTheFuzzer);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    parser_inputs::RunCommandLine(data, size);
  } catch (const ProcessEnd& end) {
    // Only the program's own exit codes: 1 after a fatal message, -1 after the usage.
    if (end.code != 1 && end.code != -1) __builtin_trap();
  }
  return 0;
}
