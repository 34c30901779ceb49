// The source-list reader (see parser_inputs.h), against the small tree of the file-specification
// target.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/source_tree.h"

namespace {

std::string tree;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tree = parser_inputs::MakeTemporarySourceTree();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!parser_inputs::SourceListHolds(tree, data, size)) __builtin_trap();
  return 0;
}
