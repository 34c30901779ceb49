// Read-only views of part of an open file, mapped into memory where the system allows it, so
// that a reader sees the file's cached pages without copying them.
//
// A file shortened after it was mapped leaves pages past its new end that the system cannot
// fill. A read of such a page does not end the process: the page reads as zero bytes and the
// mapping is marked faulted, which the reader checks before it trusts what it read. Only the
// thread that mapped a view may unmap it, and it or a thread holding a SharedRead of the view
// read it (the guards are the threads' own); a fault anywhere else keeps the system's default
// action.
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
  // Lets the system take back the pages of [offset, offset + bytes) of the view (an offset
  // from its start), which are read from the file again if they are read again: so that a
  // long view read once holds few pages at a time.
  void dropPages(int64_t offset, int64_t bytes);

  // A view's address range, registered with the thread that reads it.
  struct Guard {
    uintptr_t begin = 0;
    uintptr_t end = 0;
    volatile int faulted = 0;
    Guard* next = nullptr;
  };

  // Reads of the view by another thread than the one that mapped it, while the object lives
  // (it must end before the view is unmapped): a page past the end of a shortened file reads
  // as zeros there too, and marks this guard.
  class SharedRead {
   public:
    explicit SharedRead(const FileMapping& mapping);
    ~SharedRead();
    SharedRead(const SharedRead&) = delete;
    SharedRead& operator=(const SharedRead&) = delete;
    bool faulted() const {
      std::atomic_signal_fence(std::memory_order_seq_cst);
      return guard_.faulted != 0;
    }

   private:
    Guard guard_;
  };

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

 private:
  Guard guard_;
  void* view_ = nullptr;
  int64_t bytes_ = 0;
};

}  // namespace platform
