/*
 * Joins the arguments into one heap block of zero-terminated texts and hands it out on request.
 */
#include "platform/process_arguments.h"

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

char* block = nullptr;
int32_t blockBytes = 0;

}  // namespace

void SetProcessArguments(int argc, const char* const* argv) {
  size_t size = 0;
  for (int i = 0; i < argc; ++i) size += std::strlen(argv[i]) + 1;
  // The extra byte keeps the request above zero when argc is 0. For "a" and "bc", size is 2 + 3 =
  // 5 and 6 bytes are allocated.
  char* copy = size < 0x7FFFFFFF ? static_cast<char*>(std::malloc(size + 1)) : nullptr;
  if (copy == nullptr) return;
  char* end = copy;
  for (int i = 0; i < argc; ++i) {
    const size_t length = std::strlen(argv[i]) + 1;
    std::memcpy(end, argv[i], length);
    end += length;
  }
  std::free(block);
  block = copy;
  blockBytes = static_cast<int32_t>(size);
}

const char* ProcessArgumentBlock(int32_t& bytes) {
  bytes = blockBytes;
  return block != nullptr ? block : "";
}

}  // namespace platform
