// Fatal exits and allocation. Conditions the program cannot continue from end the process
// here: one message through the installed hook, then exit code 1 without unwinding.
#pragma once

#include <cstddef>
#include <cstdint>

using FatalHookA = void (*)(const char* message);
using FatalHookW = void (*)(const char16_t* message);

// Formatted fatal messages are cut to this many characters (buffer of 4096).
constexpr int32_t kFatalMessageMax = 4095;

// The first fatal exit shows its message through the hook; any later one (for instance from
// inside a hook) only ends the process. Exit code 1.
[[noreturn]] void FatalExitA(const char* message);
// Uses the 16-bit hook, or else the 8-bit one with the text in the ANSI code page.
[[noreturn]] void FatalExitW(const char16_t* message);
[[noreturn]] void FatalExitFormatA(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A 16-bit format: "%s" and "%c" take 16-bit text (core/text_format.h).
[[noreturn]] void FatalExitFormatW(const char16_t* format, ...);
// "Internal Fatal Error\r\nModule: <module>\r\nLine: <line>".
[[noreturn]] void InternalFatalError(const char* module, int32_t line);

// Install the hooks that show fatal messages; a later call replaces the earlier hook.
void SetFatalHookA(FatalHookA hook);
void SetFatalHookW(FatalHookW hook);

// Grows or allocates a C-heap block; never returns null (memory exhaustion is fatal).
void* ReallocOrDie(void* block, size_t size);
// As ReallocOrDie, but returns null (block unchanged) when memory cannot be had after the
// memory releasers had their chance.
void* TryRealloc(void* block, size_t size);
// The out-of-memory exit for a request of size bytes.
[[noreturn]] void RaiseOutOfMemory(size_t size);
// Called when an allocation of size bytes failed: returns 1 when the memory releasers freed
// something (retry), otherwise ends the process with the out-of-memory report. It is also the
// object allocator's handler (installed at start-up).
int OutOfMemoryHandler(size_t size);
// Asks every registered MemoryReleaser to free memory; true when any did.
bool ReleaseMemory();

// An object that can give memory back when an allocation fails. Registered while it lives.
class MemoryReleaser {
 public:
  MemoryReleaser();
  virtual ~MemoryReleaser();
  MemoryReleaser(const MemoryReleaser&) = delete;
  MemoryReleaser& operator=(const MemoryReleaser&) = delete;

  // Returns whether it freed anything.
  virtual bool ReleaseMemory() = 0;
};

// The C-heap reallocation behind ReallocOrDie and TryRealloc; tests replace it to simulate
// exhaustion. Returns the previous function.
using ReallocFunction = void* (*)(void* block, size_t size);
ReallocFunction SetReallocFunction(ReallocFunction function);
