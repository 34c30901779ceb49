// The FLAC conversion of a buffer (see parser_inputs.h), in a folder in memory
// (memory_folder.h).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/memory_folder.h"
#include "fuzz/parser_inputs.h"

namespace {

const std::string* folder = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  folder = &fuzz_folder::MakeMemoryFolder("flac");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!parser_inputs::FlacToWavHolds(*folder, data, size)) __builtin_trap();
  return 0;
}
