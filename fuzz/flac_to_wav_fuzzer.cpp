// The FLAC conversion of a buffer (see parser_inputs.h), in a folder in memory (tmpfs when
// /dev/shm is there), made once and removed at exit.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/parser_inputs.h"

namespace {

char folder[] = "/dev/shm/korven-flac-fuzz-XXXXXX";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!mkdtemp(folder)) {
    std::snprintf(folder, sizeof folder, "/tmp/korven-flac-fuzz-XXXXXX");
    if (!mkdtemp(folder)) abort();
  }
  std::atexit([] { rmdir(folder); });  // empty by then: every run removes its files
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!parser_inputs::FlacToWavHolds(folder, data, size)) __builtin_trap();
  return 0;
}
