// Windows keeps reading files: a view whose file is shortened cannot be guarded the same way.
#include "platform/file_mapping.h"

namespace platform {

int64_t FileMapping::Granularity() {
  return 1 << 16;
}

const uint8_t* FileMapping::map(FileHandle, int64_t, int64_t) {
  return nullptr;
}

void FileMapping::unmap() {}
void FileMapping::dropPages(int64_t, int64_t) {}

FileMapping::SharedRead::SharedRead(const FileMapping&) {}
FileMapping::SharedRead::~SharedRead() {}

}  // namespace platform
