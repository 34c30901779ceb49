#include "analysis/file_window.h"

#include <cstdlib>
#include <cstring>

#include "core/fatal.h"
#include "files/file_error.h"
#include "files/path_text.h"
#include "platform/file_status.h"

FileWindow::FileWindow(int32_t windowBytes, int32_t mapBytes)
    : capacity_(windowBytes > 16 ? windowBytes : 16), mapBytes_(mapBytes > 0 ? mapBytes : 0) {}

FileWindow::~FileWindow() {
  std::free(buffer_);
}

const char* FileWindow::Message(int32_t result) {
  switch (result) {
    case kNotRegular:
      return "Not a regular file.";
    case kChanged:
      return "The file changed while it was read.";
    case kReadFailed:
      return "A read from the file failed.";
    default:
      return FileError::Message(result);
  }
}

int32_t FileWindow::open(const String& path) {
  platform::FileStatus status;
  // A path the system cannot tell about is left to the open, which names the reason.
  if (platform::StatusOfPath(PathUtf8(path).TextA(), &status) && !status.regular) {
    return kNotRegular;
  }
  const int32_t code =
      file_.openW(path.TextW(), DiskFile::OpenExisting | DiskFile::NoWrite | DiskFile::ShareRead,
                  kFileFlagSequentialScan);
  if (code != FileError::kSuccess) return code;
  // The path may have been replaced between the two looks: the open file is what counts.
  if (!platform::StatusOfFile(file_.handle(), &status)) return FileError::kUnknown;
  if (!status.regular) return kNotRegular;
  size_ = status.size;
  modifiedNanos_ = status.modifiedNanos;
  result_ = 0;
  mapping_.unmap();
  mapping_.clearFault();
  filled_ = 0;
  // A file that fits the window takes one read; a larger one is mapped where it can be.
  mapFile_ = mapBytes_ > 0 && size_ > capacity_;
  return FileError::kSuccess;
}

void FileWindow::openMemory(const char* data, int64_t size) {
  memory_ = data;
  size_ = size > 0 ? size : 0;
  result_ = 0;
}

bool FileWindow::loadView(int64_t offset, int32_t n) {
  // The view starts at the granule holding the request and reaches a view's size forward, or
  // further for a single request that asks for it.
  const int64_t granule = platform::FileMapping::Granularity();
  const int64_t base = offset / granule * granule;
  int64_t bytes = offset - base + n;
  if (bytes < mapBytes_) bytes = mapBytes_;
  if (bytes > size_ - base) bytes = size_ - base;
  if (bytes > INT32_MAX) return false;
  const uint8_t* view = mapping_.map(file_.handle(), base, bytes);
  if (view == nullptr) return false;
  data_ = view;
  start_ = base;
  filled_ = static_cast<int32_t>(bytes);
  return true;
}

bool FileWindow::load(int64_t offset, int32_t n) {
  if (mapFile_) {
    if (loadView(offset, n)) return true;
    // The system would not map it: reads from here on.
    mapFile_ = false;
    mapping_.unmap();
  }
  // The window: the configured size, or the whole file when that is smaller, or more for a
  // single request that asks for it.
  int64_t wanted = size_ < capacity_ ? size_ : capacity_;
  if (wanted < n) wanted = n;
  if (wanted > allocated_) {
    buffer_ = static_cast<uint8_t*>(ReallocOrDie(buffer_, static_cast<size_t>(wanted)));
    allocated_ = static_cast<int32_t>(wanted);
  }
  data_ = buffer_;
  // The window starts at the request and reaches as far forward as it can: the walk reads on.
  int64_t want = size_ - offset;
  if (want > allocated_) want = allocated_;
  start_ = offset;
  filled_ = 0;
  if (memory_ != nullptr) {
    std::memcpy(buffer_, memory_ + offset, static_cast<size_t>(want));
    filled_ = static_cast<int32_t>(want);
    return true;
  }
  while (filled_ < want) {
    const int64_t got =
        platform::ReadFileAt(file_.handle(), buffer_ + filled_, want - filled_, offset + filled_);
    if (got <= 0) {
      // An error, or the file ends before the size it had at open: it was changed meanwhile.
      result_ = got < 0 ? kReadFailed : kChanged;
      filled_ = 0;
      return false;
    }
    filled_ += static_cast<int32_t>(got);
  }
  return true;
}

const uint8_t* FileWindow::bytesAt(int64_t offset, int32_t n) {
  if (offset < 0 || n < 0 || offset > size_ - n || failed()) return nullptr;
  if (offset < start_ || offset + n > start_ + filled_) {
    if (!load(offset, n)) return nullptr;
  }
  return data_ + (offset - start_);
}

bool FileWindow::readAt(void* out, int32_t n, int64_t offset) {
  if (n == 0) return offset >= 0 && offset <= size_;
  const uint8_t* bytes = bytesAt(offset, n);
  if (bytes == nullptr) return false;
  std::memcpy(out, bytes, static_cast<size_t>(n));
  return true;
}

int64_t FileWindow::find(uint8_t value, int64_t from) {
  if (from < 0) from = 0;
  while (from < size_ && !failed()) {
    int64_t left = start_ + filled_ - from;
    if (from < start_ || left <= 0) {
      if (!load(from, 1)) return -1;
      left = filled_;
    }
    const uint8_t* at = data_ + (from - start_);
    const void* hit = std::memchr(at, value, static_cast<size_t>(left));
    if (hit != nullptr) return from + (static_cast<const uint8_t*>(hit) - at);
    from += left;
  }
  return -1;
}

bool FileWindow::unchanged() {
  if (failed()) return false;
  if (memory_ != nullptr) return true;
  platform::FileStatus status;
  if (!platform::StatusOfFile(file_.handle(), &status)) {
    result_ = kReadFailed;
  } else if (status.size != size_ || status.modifiedNanos != modifiedNanos_) {
    result_ = kChanged;
  }
  return !failed();
}
