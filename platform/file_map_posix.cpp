#include "platform/file_map.h"

#include <sys/mman.h>

namespace platform {

const void* MapFile(FileHandle file, int64_t bytes) {
  if (bytes <= 0) return nullptr;
  // File pages already in the page cache are mapped without copying them.
  void* view = mmap(nullptr, static_cast<size_t>(bytes), PROT_READ, MAP_PRIVATE | MAP_POPULATE,
                    static_cast<int>(file), 0);
  return view == MAP_FAILED ? nullptr : view;
}

void UnmapFile(const void* view, int64_t bytes) {
  if (view != nullptr) munmap(const_cast<void*>(view), static_cast<size_t>(bytes));
}

}  // namespace platform
