// The whole analysis of an MP3 file, from its bytes to the report, the audit, the JSON record,
// the --check records and the repair plan (fuzz/analyze_file_input.h).
#include <cstddef>
#include <cstdint>

#include "fuzz/analyze_file_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!parser_inputs::AnalyzeFileHolds(data, size)) __builtin_trap();
  return 0;
}
