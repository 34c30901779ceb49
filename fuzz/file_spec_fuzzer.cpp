// The file-specification expander (see parser_inputs.h), against a small tree made once in a
// temporary folder in memory (tmpfs when /dev/shm is there: its folders list faster than a
// disk's), which becomes the current folder, and removed at exit. Give the fuzzer absolute
// paths for its corpus and findings.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/parser_inputs.h"

namespace {

std::string tree;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char name[] = "/dev/shm/korven-spec-fuzz-XXXXXX";
  char fallback[] = "/tmp/korven-spec-fuzz-XXXXXX";
  const char* made = mkdtemp(name);
  if (!made) made = mkdtemp(fallback);
  if (!made) abort();
  tree = made;
  std::atexit([] { std::filesystem::remove_all(tree); });
  if (!parser_inputs::MakeSpecTree(tree) || chdir(tree.c_str()) != 0) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!parser_inputs::FileSpecHolds(tree, data, size)) __builtin_trap();
  return 0;
}
