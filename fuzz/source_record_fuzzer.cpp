// The source record and the source facts on a memory buffer (see parser_inputs.h).
#include <cstddef>
#include <cstdint>

#include "fuzz/parser_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!parser_inputs::SourceRecordHolds(data, size)) __builtin_trap();
  return 0;
}
