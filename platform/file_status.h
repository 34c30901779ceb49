// What the system tells about a file (its kind, size and modification time), and reads at an
// offset that leave the file position alone.
#pragma once

#include <cstdint>

#include "platform/file.h"

namespace platform {

struct FileStatus {
  bool regular = false;      // a regular file: not a folder, FIFO, socket or device
  int64_t size = 0;          // bytes
  int64_t modifiedNanos = 0;  // last modification, nanoseconds since 1970-01-01 UTC
};

// The status of an open file, or of the file a path names (links followed). False (last error
// set) when the system cannot tell.
bool StatusOfFile(FileHandle file, FileStatus* status);
bool StatusOfPath(const char* path, FileStatus* status);

// Reads up to bytes bytes at offset without moving the file position: the count read (0 at
// the end of the file), or -1.
int64_t ReadFileAt(FileHandle file, void* buffer, int64_t bytes, int64_t offset);

}  // namespace platform
