// Read-only views of files mapped into memory.
#pragma once

#include <cstdint>

#include "platform/file.h"

namespace platform {

// Maps the first bytes bytes of an open file into memory, read-only, with its pages read in at
// once; null on failure (the reason in the last error). The view outlives the handle and stays
// until UnmapFile. It shows the file as it is: bytes cut off by another program meanwhile are
// no longer there to read.
const void* MapFile(FileHandle file, int64_t bytes);
void UnmapFile(const void* view, int64_t bytes);

}  // namespace platform
