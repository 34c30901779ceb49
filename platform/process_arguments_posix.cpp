/*
 * Reads the arguments from /proc/self/cmdline on the first call and serves the same block from
 * then on.
 */
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/process_arguments.h"

namespace {

// Reads the whole of /proc/self/cmdline into a growing heap block.
char* ReadArguments(int32_t& bytes) {
  bytes = 0;
  const int fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  size_t size = 0;
  size_t capacity = 4096;
  char* block = static_cast<char*>(malloc(capacity));
  while (block != nullptr) {
    // A full block must grow before the read: asking for zero bytes returns 0, which would look
    // like the end of the file.
    if (size == capacity) {
      capacity *= 2;
      char* grown = static_cast<char*>(realloc(block, capacity));
      if (grown == nullptr) break;
      block = grown;
    }
    const ssize_t got = read(fd, block + size, capacity - size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    size += static_cast<size_t>(got);
  }
  close(fd);
  bytes = block != nullptr && size < 0x7FFFFFFF ? static_cast<int32_t>(size) : 0;
  return block;
}

}  // namespace

const char* ProcessArgumentBlock(int32_t& bytes) {
  static int32_t size = 0;
  // Initialised once, even when several threads call; ReadArguments sets size on the way, so size
  // is declared first.
  static const char* const block = ReadArguments(size);
  bytes = size;
  return block != nullptr ? block : "";
}
