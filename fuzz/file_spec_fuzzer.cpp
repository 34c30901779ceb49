// The file-specification expander (see parser_inputs.h), against a small tree (source_tree.h),
// which becomes the current folder. Give the fuzzer absolute paths for its corpus and findings.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/source_tree.h"

namespace {

std::string tree;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tree = parser_inputs::MakeTemporarySourceTree();
  if (chdir(tree.c_str()) != 0) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!parser_inputs::FileSpecHolds(tree, data, size)) __builtin_trap();
  return 0;
}
