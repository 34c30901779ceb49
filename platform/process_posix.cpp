#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/process.h"

namespace {

// One registered file. A writer claims a free slot (kFree to kFilling), copies the path and
// publishes it (kPublished) with a release store; the signal handler reads the path only after
// an acquire load has seen kPublished, so it always sees a whole path. The states are
// lock-free atomics, so both sides are async-signal-safe.
enum : int { kFree = 0, kFilling = 1, kPublished = 2 };

struct Slot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free);

Slot slots[kPartialOutputSlots];

ProcessExitHook exitHook = nullptr;

}  // namespace

void SetProcessExitHook(ProcessExitHook hook) {
  exitHook = hook;
}

void ExitProcessNow(int code) {
  if (exitHook) exitHook(code);
  std::fflush(nullptr);
  _exit(code);
}

int AddPartialOutputFile(const char* path) {
  if (!path || std::strlen(path) >= PATH_MAX) return -1;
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
  // The handler stops reading the path before the slot can be claimed and its path rewritten.
  slots[slot].state.store(kFilling, std::memory_order_release);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  slots[slot].state.store(kFree, std::memory_order_release);
}

void RemovePartialOutputFiles() {
  for (Slot& slot : slots) {
    if (slot.state.load(std::memory_order_acquire) == kPublished) unlink(slot.path);
  }
}
