/*
 * Fills a FileStatus from fstat or stat through one helper, so that an open file and a path are
 * described alike, and reads at offsets with pread.
 */
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_status.h"

namespace platform {
namespace {

void Fill(const struct stat& info, FileStatus* status) {
  status->regular = S_ISREG(info.st_mode);
  status->size = info.st_size;
  // Widened before multiplying, so that the product is 64-bit: 3 s and 5 ns give 3000000005.
  status->modifiedNanos = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 +
                          info.st_mtim.tv_nsec;
}

}  // namespace

bool StatusOfFile(FileHandle file, FileStatus* status) {
  struct stat info;
  if (fstat(static_cast<int>(file), &info) != 0) return false;
  Fill(info, status);
  return true;
}

bool StatusOfPath(const char* path, FileStatus* status) {
  struct stat info;
  if (stat(path, &info) != 0) return false;
  Fill(info, status);
  return true;
}

int64_t ReadFileAt(FileHandle file, void* buffer, int64_t bytes, int64_t offset) {
  // Only an interrupted read is repeated; a short count goes back to the caller as it is.
  for (;;) {
    const ssize_t got = pread(static_cast<int>(file), buffer, static_cast<size_t>(bytes), offset);
    if (got >= 0) return got;
    if (errno != EINTR) return -1;
  }
}

}  // namespace platform
