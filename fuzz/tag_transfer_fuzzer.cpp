// The tag transfer from hostile FLAC metadata (see tag_inputs.h), in a folder in memory
// (tmpfs when /dev/shm is there), made once and removed at exit.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/tag_inputs.h"

namespace {

char folder[] = "/dev/shm/korven-tag-fuzz-XXXXXX";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!mkdtemp(folder)) {
    std::snprintf(folder, sizeof folder, "/tmp/korven-tag-fuzz-XXXXXX");
    if (!mkdtemp(folder)) abort();
  }
  std::atexit([] { rmdir(folder); });  // empty by then: every run removes its files
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!tag_inputs::TagTransferHolds(folder, data, size)) __builtin_trap();
  return 0;
}
