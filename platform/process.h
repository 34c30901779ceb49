// Ending the process.
#pragma once

namespace platform {

// Flushes the C library's output streams and ends the process at once with code: no exit
// handlers, no static destructors, no unwinding.
[[noreturn]] void ExitProcessNow(int code);
// A function ExitProcessNow calls first, with the code; one that does not return (a fuzzer's
// jump back to its own loop) keeps the process alive. Null: none, the default.
using ProcessExitHook = void (*)(int code);
void SetProcessExitHook(ProcessExitHook hook);

}  // namespace platform
