// The command line: the bytes are a command line as UTF-8 text, cut into tokens, collected
// into switches and file arguments with the switch table, and checked as settings. The paths
// that end the process (a bad switch or value, the usage) come back here instead, as an
// exception thrown from the process-exit hook (the fuzz build compiles the libraries with
// exceptions for this).
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "app/command_line.h"
#include "app/program_main.h"
#include "encoder/encoder_engine.h"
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
  SetProcessExitHook(BackToTheFuzzer);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  String line;
  FromCodePage(reinterpret_cast<const char*>(data), static_cast<int32_t>(size), line,
               kCodePageUtf8);
  try {
    EncoderEngine engine("fuzz-no-library");
    String rest = CommandLineRest(line);
    CommandOptions options;
    CollectSwitches(rest, options);
    ApplySettings(options, engine);
    if (!options.target.IsEmpty()) RefuseSourceAsTarget(options.target);
    int32_t first = 0, second = 0;
    ParseRange(line, first, second);
  } catch (const ProcessEnd& end) {
    // Only the program's own exit codes: 1 after a fatal message, -1 after the usage.
    if (end.code != 1 && end.code != -1) __builtin_trap();
  }
  return 0;
}
