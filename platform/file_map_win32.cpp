/*
 * Maps the start of a file through a mapping object whose handle is closed before returning, so
 * the caller holds only the view and releases it with UnmapFile.
 */
#include <windows.h>

#include "platform/file_map.h"

namespace platform {

const void* MapFile(FileHandle file, int64_t bytes) {
  if (bytes <= 0) return nullptr;
  // The size goes in as two 32-bit halves: 5 GiB (0x140000000) becomes 1 and 0x40000000.
  HANDLE mapping = CreateFileMappingW(reinterpret_cast<HANDLE>(file), nullptr, PAGE_READONLY,
                                      static_cast<DWORD>(static_cast<uint64_t>(bytes) >> 32),
                                      static_cast<DWORD>(bytes), nullptr);
  if (mapping == nullptr) return nullptr;
  void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, static_cast<SIZE_T>(bytes));
  // The view keeps the mapping alive; the handle is no longer needed.
  const DWORD error = ::GetLastError();
  CloseHandle(mapping);
  ::SetLastError(error);
  return view;
}

void UnmapFile(const void* view, int64_t) {
  if (view != nullptr) UnmapViewOfFile(view);
}

}  // namespace platform
