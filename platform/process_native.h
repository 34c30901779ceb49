// What the shared process code (process.cpp, partial_output.cpp) needs of each system.
#pragma once

#include <cstddef>

namespace platform {

// Ends the process with code at once, without exit handlers.
[[noreturn]] void EndProcessAtOnce(int code);

// The longest path the registry keeps, in bytes with the terminator (PATH_MAX on Linux).
constexpr size_t kMaxRegisteredPathBytes = 4096;
// Deletes a registered file; safe in a signal handler.
void DeleteRegisteredFile(const char* path);
// Waits the moment a writer needs to create a file it registered just before (50 ms); safe in
// a signal handler.
void PauseForWriters();

}  // namespace platform
