// The bytes of a whole file, read-only, for parsers that look at a file all at once.
#pragma once

#include <cstdint>

#include "core/string.h"

class FileView {
 public:
  FileView() = default;
  ~FileView() { close(); }
  FileView(const FileView&) = delete;
  FileView& operator=(const FileView&) = delete;

  // Makes the bytes of the file at path available: mapped into memory where the system can,
  // else read in (LoadFileW). Returns a FileError code as LoadFileW does; files of 2 GiB and
  // more give the too-large code.
  int32_t open(const String& path);
  void close();

  const char* data() const { return data_; }
  int32_t size() const { return size_; }

 private:
  const void* mapping_ = nullptr;
  String copy_;  // the bytes when the file could not be mapped
  const char* data_ = nullptr;
  int32_t size_ = 0;
};
