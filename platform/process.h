// Ending the process.
#pragma once

// Flushes the C library's output streams and ends the process at once with code: no exit
// handlers, no static destructors, no unwinding.
[[noreturn]] void ExitProcessNow(int code);
// A function ExitProcessNow calls first, with the code; one that does not return (a fuzzer's
// jump back to its own loop) keeps the process alive. Null: none, the default.
using ProcessExitHook = void (*)(int code);
void SetProcessExitHook(ProcessExitHook hook);

// The files being written, which a forced end of the process (a second stop signal) deletes
// so that no partial output is left behind. Several files may be registered at once, one per
// slot; the paths are the system's bytes of the names.
constexpr int kPartialOutputSlots = 16;
// Registers path and returns its slot, or -1 when every slot is taken or the path is too long
// (the file is then not deleted on a forced end).
int AddPartialOutputFile(const char* path);
// Forgets the file of slot; -1 does nothing.
void RemovePartialOutputSlot(int slot);
// Deletes every registered file. Safe to call from a signal handler.
void RemovePartialOutputFiles();

// Registers a file for the time the object lives.
class PartialOutputFile {
 public:
  explicit PartialOutputFile(const char* path) : slot_(AddPartialOutputFile(path)) {}
  ~PartialOutputFile() { RemovePartialOutputSlot(slot_); }
  PartialOutputFile(const PartialOutputFile&) = delete;
  PartialOutputFile& operator=(const PartialOutputFile&) = delete;

 private:
  int slot_;
};
