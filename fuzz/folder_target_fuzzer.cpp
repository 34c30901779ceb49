// The folder-target mapping of source paths (see parser_inputs.h): no file system needed.
#include <cstddef>
#include <cstdint>

#include "fuzz/parser_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!parser_inputs::FolderTargetHolds(data, size)) __builtin_trap();
  return 0;
}
