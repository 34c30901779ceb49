#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/process.h"
#include "platform/wide_text_win32.h"

namespace {

// One registered file. A writer claims a free slot (kFree to kFilling), copies the path and
// publishes it (kPublished) with a release store; the console control handler, which runs on a
// thread of its own, reads the path only after an acquire load has seen kPublished.
enum : int { kFree = 0, kFilling = 1, kPublished = 2 };

constexpr size_t kMaxPathBytes = 4096;

struct Slot {
  std::atomic<int> state{kFree};
  char path[kMaxPathBytes];
};

Slot slots[kPartialOutputSlots];

ProcessExitHook exitHook = nullptr;

}  // namespace

void SetProcessExitHook(ProcessExitHook hook) {
  exitHook = hook;
}

void ExitProcessNow(int code) {
  if (exitHook) exitHook(code);
  std::fflush(nullptr);
  // Ends the process without running exit handlers or the libraries' detach code.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
  ExitProcess(static_cast<UINT>(code));
}

int AddPartialOutputFile(const char* path) {
  if (!path || std::strlen(path) >= kMaxPathBytes) return -1;
  for (int i = 0; i < kPartialOutputSlots; ++i) {
    int expected = kFree;
    if (!slots[i].state.compare_exchange_strong(expected, kFilling, std::memory_order_acquire))
      continue;
    std::strcpy(slots[i].path, path);
    slots[i].state.store(kPublished, std::memory_order_release);
    return i;
  }
  return -1;
}

void RemovePartialOutputSlot(int slot) {
  if (slot < 0 || slot >= kPartialOutputSlots) return;
  slots[slot].state.store(kFilling, std::memory_order_release);
  slots[slot].state.store(kFree, std::memory_order_release);
}

void RemovePartialOutputFiles() {
  for (Slot& slot : slots) {
    if (slot.state.load(std::memory_order_acquire) == kPublished)
      DeleteFileW(platform::WideText(slot.path).c_str());
  }
}
