// A small file system of its own (tmpfs) mounted at a folder, for a disk that fills up or one
// that may not be written. Mounting needs root; without it mounted() is false and the test
// that needs it is skipped.
#pragma once

#include <cstddef>
#include <string>

class SmallDisk {
 public:
  SmallDisk(const std::string& folder, size_t bytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  // Makes the file system read-only (no file may be open for writing meanwhile).
  bool MakeReadOnly() const;

 private:
  std::string folder_;
  bool mounted_ = false;
};
