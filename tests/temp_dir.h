// A fresh folder for one test, removed with everything in it when the test ends.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A path from UTF-8 text, and its UTF-8 text (on Linux the bytes as they are).
std::filesystem::path PathFromText(const std::string& text);
std::string TextOfPath(const std::filesystem::path& path);

class ScopedTempDir {
 public:
  ScopedTempDir();
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path of name inside the folder, as UTF-8 text in the system's style ("/" between the
  // names of name is "\\" on Windows).
  std::string File(const std::string& name) const {
    return TextOfPath((path_ / PathFromText(name)).make_preferred());
  }
  // Writes bytes to name inside the folder and returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const;
  // The whole content of a file, or an empty text when it cannot be read.
  static std::string Read(const std::string& path);
  // The names of the entries of a folder, sorted.
  static std::vector<std::string> Names(const std::filesystem::path& folder);
  // Whether the system shows the file as hidden: by its attribute on Windows, by its leading
  // "." elsewhere.
  static bool IsHidden(const std::string& path);

 private:
  std::filesystem::path path_;
};
