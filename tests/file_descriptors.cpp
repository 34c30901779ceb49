// The descriptor helpers of tests/pseudo_terminal.h, which serve on Windows as well.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/pseudo_terminal.h"

#if defined(_WIN32)
// Without O_BINARY Windows would turn each \n written into \r\n.
constexpr int kWriteFlags = O_WRONLY | O_CREAT | O_TRUNC | O_BINARY;
#else
constexpr int kWriteFlags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
#endif

WriteFile::WriteFile(const std::string& path) : fd_(open(path.c_str(), kWriteFlags, 0644)) {
  if (fd_ < 0) std::abort();
}

WriteFile::~WriteFile() {
  close(fd_);
}

// The duplicate keeps the original file open once dup2 has replaced target; the destructor needs
// it to undo the redirection.
ScopedRedirect::ScopedRedirect(int replacement, int target) : target_(target), saved_(dup(target)) {
  dup2(replacement, target);
}

ScopedRedirect::~ScopedRedirect() {
  dup2(saved_, target_);
  close(saved_);
}
