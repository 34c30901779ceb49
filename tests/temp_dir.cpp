#include "tests/temp_dir.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>

ScopedTempDir::ScopedTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "korven-test-XXXXXX").string();
  path_ = mkdtemp(pattern.data());
}

ScopedTempDir::~ScopedTempDir() {
  std::error_code ec;
  // Read-only files and folders made by a test must not block the clean-up.
  for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ec))
    chmod(entry.path().c_str(), entry.is_directory() ? 0700 : 0600);
  std::filesystem::remove_all(path_, ec);
}

std::string ScopedTempDir::Write(const std::string& name, const std::string& bytes) const {
  std::string file = File(name);
  std::ofstream(file, std::ios::binary) << bytes;
  return file;
}

std::vector<std::string> ScopedTempDir::Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string ScopedTempDir::Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
