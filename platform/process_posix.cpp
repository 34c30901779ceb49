#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/process.h"

namespace {

// Read by a signal handler: the path is complete whenever the flag is set. The flag is a
// lock-free atomic, so its release store orders the copy of the path before it and the
// handler's acquire load sees the whole path.
char partialPath[PATH_MAX];
std::atomic<bool> partialSet{false};
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

void ExitProcessNow(int code) {
  std::fflush(nullptr);
  _exit(code);
}

void SetPartialOutputFile(const char* path) {
  partialSet.store(false, std::memory_order_release);
  // The copy below must not start before the handler can no longer read the old path.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (!path || std::strlen(path) >= sizeof partialPath) return;
  std::strcpy(partialPath, path);
  partialSet.store(true, std::memory_order_release);
}

void RemovePartialOutputFile() {
  if (partialSet.load(std::memory_order_acquire)) unlink(partialPath);
}
