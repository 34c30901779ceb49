// The temporary folder of a target that writes files: in memory (tmpfs when /dev/shm is there),
// else under /tmp; made once and removed at exit.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace fuzz_folder {

// The folder korven-NAME-fuzz-XXXXXX; the process ends when it cannot be made. It must be
// empty by the exit: every run removes its files.
inline const std::string& MakeMemoryFolder(const char* name) {
  static std::string folder;
  for (const char* root : {"/dev/shm", "/tmp"}) {
    std::string made = std::string(root) + "/korven-" + name + "-fuzz-XXXXXX";
    if (mkdtemp(made.data())) {
      folder = made;
      std::atexit([] { rmdir(folder.c_str()); });
      return folder;
    }
  }
  abort();
}

}  // namespace fuzz_folder
