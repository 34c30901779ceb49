// Read-only views of part of an open file, mapped into memory where the system allows it, so
// that a reader sees the file's cached pages without copying them.
//
// A file shortened after it was mapped leaves pages past its new end that the system cannot
// fill. A read of such a page does not end the process: the page reads as zero bytes and the
// mapping is marked faulted, which the reader checks before it trusts what it read. Only the
// thread that mapped a view may read and unmap it (the guard is the thread's own); a fault
// anywhere else keeps the system's default action.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/file.h"

namespace platform {

class FileMapping {
 public:
  FileMapping() = default;
  ~FileMapping() { unmap(); }
  FileMapping(const FileMapping&) = delete;
  FileMapping& operator=(const FileMapping&) = delete;

  // The multiple of which a view's file offset must be.
  static int64_t Granularity();

  // Maps bytes [offset, offset + bytes) of file (offset a multiple of Granularity(), the range
  // inside the file's size) in place of the current view, read ahead in order. Null when the
  // system cannot map it (always on Windows): the caller reads the file instead.
  const uint8_t* map(FileHandle file, int64_t offset, int64_t bytes);
  void unmap();

  // True once a read through any view since the last clearFault() met a page past the file's
  // end: the bytes read there were zeros, not the file's.
  // (The fences keep the compiler from moving the reads of the view across the look.)
  bool faulted() const {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    return guard_.faulted != 0;
  }
  void clearFault() {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    guard_.faulted = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
  }

  // A view's address range, registered with the thread that reads it.
  struct Guard {
    uintptr_t begin = 0;
    uintptr_t end = 0;
    volatile int faulted = 0;
    Guard* next = nullptr;
  };

 private:
  Guard guard_;
  void* view_ = nullptr;
  int64_t bytes_ = 0;
};

}  // namespace platform
