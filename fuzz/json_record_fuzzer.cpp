// The JSON record of korven-analyze --json for any path and any file content: valid UTF-8
// JSON that parses back with the path's exact bytes (fuzz/json_record_input.h).
#include <cstddef>
#include <cstdint>

#include "fuzz/json_record_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!parser_inputs::JsonRecordHolds(data, size)) __builtin_trap();
  return 0;
}
