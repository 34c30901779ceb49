// Ending the process.
#pragma once

// Flushes the C library's output streams and ends the process at once with code: no exit
// handlers, no static destructors, no unwinding.
[[noreturn]] void ExitProcessNow(int code);

// Names the file being written, which a forced end of the process (a second stop signal)
// deletes so that no partial output is left behind; null forgets it. The path is
// the system's bytes of the name.
void SetPartialOutputFile(const char* path);
// Deletes the named partial output file, if any. Safe to call from a signal handler.
void RemovePartialOutputFile();
