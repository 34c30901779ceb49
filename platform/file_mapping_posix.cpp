// Views through mmap. A read of a page past the end of a file shortened after mapping raises
// SIGBUS in the reading thread; the handler maps a page of zeros over it when the address lies
// in a view the thread registered, marks that view faulted and lets the read go on. No jump
// out of the reader: it runs to its end on zeros and then sees the mark.
#include <errno.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include "platform/file_mapping.h"

namespace platform {

namespace {

// The views the current thread reads. Only this thread changes the list, and the handler runs
// on the thread whose read faulted, so a signal fence orders the two.
thread_local FileMapping::Guard* t_guards = nullptr;

struct sigaction g_previous;
uintptr_t g_pageSize = 4096;

void OnBusError(int signal, siginfo_t* info, void* context) {
  // The interrupted code may be about to read errno, which the calls below may change.
  const int savedErrno = errno;
  const uintptr_t at = reinterpret_cast<uintptr_t>(info->si_addr);
  if (info->si_code == BUS_ADRERR) {
    for (FileMapping::Guard* guard = t_guards; guard != nullptr; guard = guard->next) {
      if (at < guard->begin || at >= guard->end) continue;
      void* page = reinterpret_cast<void*>(at & ~(g_pageSize - 1));
      if (mmap(page, g_pageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) ==
          MAP_FAILED) {
        break;
      }
      guard->faulted = 1;
      errno = savedErrno;
      return;
    }
  }
  // Not a guarded read: whoever handled SIGBUS before, or the default action (the signal is
  // blocked in its handler and arrives on return; a faulting read faults again).
  errno = savedErrno;
  if ((g_previous.sa_flags & SA_SIGINFO) != 0 && g_previous.sa_sigaction != nullptr) {
    g_previous.sa_sigaction(signal, info, context);
    return;
  }
  if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
    g_previous.sa_handler(signal);
    return;
  }
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(signal, &standard, nullptr);
  raise(signal);
  errno = savedErrno;
}

bool InstallHandler() {
  g_pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  struct sigaction action {};
  action.sa_sigaction = OnBusError;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  return sigaction(SIGBUS, &action, &g_previous) == 0;
}

bool HandlerInstalled() {
  static std::once_flag once;
  static bool installed = false;
  std::call_once(once, [] { installed = InstallHandler(); });
  return installed;
}

void Register(FileMapping::Guard* guard) {
  guard->next = t_guards;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  t_guards = guard;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

void Unregister(FileMapping::Guard* guard) {
  for (FileMapping::Guard** link = &t_guards; *link != nullptr; link = &(*link)->next) {
    if (*link == guard) {
      *link = guard->next;
      break;
    }
  }
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

}  // namespace

int64_t FileMapping::Granularity() {
  return sysconf(_SC_PAGESIZE);
}

const uint8_t* FileMapping::map(FileHandle file, int64_t offset, int64_t bytes) {
  unmap();
  if (bytes <= 0 || !HandlerInstalled()) return nullptr;
  void* view = mmap(nullptr, static_cast<size_t>(bytes), PROT_READ, MAP_PRIVATE,
                    static_cast<int>(file), static_cast<off_t>(offset));
  if (view == MAP_FAILED) return nullptr;
  madvise(view, static_cast<size_t>(bytes), MADV_SEQUENTIAL);
  view_ = view;
  bytes_ = bytes;
  guard_.begin = reinterpret_cast<uintptr_t>(view);
  guard_.end = guard_.begin + static_cast<uintptr_t>(bytes);
  Register(&guard_);
  return static_cast<const uint8_t*>(view);
}

FileMapping::SharedRead::SharedRead(const FileMapping& mapping) {
  guard_.begin = mapping.guard_.begin;
  guard_.end = mapping.guard_.end;
  Register(&guard_);
}

FileMapping::SharedRead::~SharedRead() {
  Unregister(&guard_);
}

void FileMapping::dropPages(int64_t offset, int64_t bytes) {
  if (view_ == nullptr || offset < 0 || bytes <= 0 || offset > bytes_ - bytes) return;
  // Whole pages only: the ones partly outside the range stay.
  const auto page = static_cast<int64_t>(g_pageSize);
  const int64_t first = (offset + page - 1) / page * page;
  const int64_t end = (offset + bytes) / page * page;
  if (end > first) {
    madvise(static_cast<uint8_t*>(view_) + first, static_cast<size_t>(end - first), MADV_DONTNEED);
  }
}

void FileMapping::unmap() {
  if (view_ == nullptr) return;
  Unregister(&guard_);
  munmap(view_, static_cast<size_t>(bytes_));
  view_ = nullptr;
  bytes_ = 0;
  guard_.begin = guard_.end = 0;
}

}  // namespace platform
