// A file held open by a second process, as another program would hold it. On Windows, where
// share modes belong to each open handle, a handle of this process stands in for it.
#pragma once

#include <string>

#include "platform/file.h"

class HeldFile {
 public:
  // Starts a child process that opens path with request and keeps it open until destruction.
  // opened() tells whether the child's open succeeded.
  HeldFile(const std::string& path, const platform::OpenRequest& request);
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  bool opened() const { return opened_; }

 private:
#if defined(_WIN32)
  platform::FileHandle file_ = platform::kNoFile;
#else
  int child_ = -1;
  int release_ = -1;  // closing it lets the child end
#endif
  bool opened_ = false;
};
