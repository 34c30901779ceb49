// A fresh folder for one test, removed with everything in it when the test ends.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

class ScopedTempDir {
 public:
  ScopedTempDir();
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path of name inside the folder, as UTF-8 text.
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  // Writes bytes to name inside the folder and returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const;
  // The whole content of a file, or an empty text when it cannot be read.
  static std::string Read(const std::string& path);
  // The names of the entries of a folder, sorted.
  static std::vector<std::string> Names(const std::string& folder);

 private:
  std::filesystem::path path_;
};
