// Ending the process.
#pragma once

// Flushes the C library's output streams and ends the process at once with code: no exit
// handlers, no static destructors, no unwinding.
[[noreturn]] void ExitProcessNow(int code);
