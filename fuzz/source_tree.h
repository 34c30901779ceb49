// The small tree of the file-specification and source-list targets (parser_inputs.h), made once
// in a temporary folder in memory (tmpfs when /dev/shm is there: its folders list faster than a
// disk's) and removed at exit.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "fuzz/parser_inputs.h"

namespace parser_inputs {

// The tree's folder; the process ends when it cannot be made.
inline std::string MakeTemporarySourceTree() {
  static std::string tree;
  char name[] = "/dev/shm/korven-fuzz-XXXXXX";
  char fallback[] = "/tmp/korven-fuzz-XXXXXX";
  const char* made = mkdtemp(name);
  if (!made) made = mkdtemp(fallback);
  if (!made) abort();
  tree = made;
  std::atexit([] { std::filesystem::remove_all(tree); });
  if (!MakeSourceTree(tree)) abort();
  return tree;
}

}  // namespace parser_inputs
