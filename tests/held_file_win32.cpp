/*
 * Opens the file in this process and keeps the handle until destruction.
 */
#include "tests/held_file.h"

HeldFile::HeldFile(const std::string& path, const platform::OpenRequest& request)
    : file_(platform::OpenFileHandle(path.c_str(), request)), opened_(file_ != platform::kNoFile) {}

HeldFile::~HeldFile() {
  platform::CloseFile(file_);
}
