// The tag transfer from hostile FLAC metadata (see tag_inputs.h), in a folder in memory
// (memory_folder.h).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/memory_folder.h"
#include "fuzz/tag_inputs.h"

namespace {

const std::string* folder = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  folder = &fuzz_folder::MakeMemoryFolder("tag");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!tag_inputs::TagTransferHolds(*folder, data, size)) __builtin_trap();
  return 0;
}
