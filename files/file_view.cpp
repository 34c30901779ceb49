/*
 * Offers a whole file as one pointer and length, whether the bytes are mapped or copied into a
 * String. open begins with close, so its early returns leave an empty view.
 */
#include "files/file_view.h"

#include "files/disk_file.h"
#include "files/file_error.h"
#include "files/file_ops.h"
#include "platform/file_map.h"

namespace {

// One more than an int32_t size can hold.
constexpr int64_t kViewLimit = 2147483648LL;

}  // namespace

int32_t FileView::open(const String& path) {
  close();
  DiskFile file;
  const int32_t code =
      file.openW(path.TextW(), DiskFile::OpenExisting | DiskFile::NoWrite | DiskFile::ShareRead,
                 kFileFlagSequentialScan);
  if (code != FileError::kSuccess) return code;
  const int64_t size = file.size64();
  if (size >= kViewLimit) return FileError::kTooLarge;
  // An empty file succeeds with null data, so callers must go by size.
  if (size <= 0) return FileError::kSuccess;
  mapping_ = platform::MapFile(file.handle(), size);
  if (mapping_ != nullptr) {
    data_ = static_cast<const char*>(mapping_);
    size_ = static_cast<int32_t>(size);
    return FileError::kSuccess;
  }
  // Files the system cannot map (some special and network files) are read in.
  file.close();
  const int32_t loaded = LoadFileW(path, copy_);
  data_ = copy_.data;
  size_ = copy_.length;
  return loaded;
}

void FileView::close() {
  // Comes before size_ is reset, because unmapping needs the mapped length.
  platform::UnmapFile(mapping_, size_);
  mapping_ = nullptr;
  copy_.Clear();
  data_ = nullptr;
  size_ = 0;
}
