/*
 * Gives a test its own folder under the system's temporary directory and removes it afterwards,
 * with helpers to write, read and list files. Paths cross the interface as UTF-8 text, which
 * PathFromText and TextOfPath convert at the border. The constructor sets path_, on which Write
 * and the destructor build; the static helpers need no object.
 */
#include "tests/temp_dir.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#endif

std::filesystem::path PathFromText(const std::string& text) {
#if defined(_WIN32)
  // A char8_t string is read as UTF-8, where a plain one would be taken in the ANSI code page.
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
#else
  return std::filesystem::path(text);
#endif
}

std::string TextOfPath(const std::filesystem::path& path) {
#if defined(_WIN32)
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
#else
  return path.string();
#endif
}

ScopedTempDir::ScopedTempDir() {
#if defined(_WIN32)
  // No mkdtemp: names are tried until one is free.
  std::random_device random;
  // create_directory returns false for a folder that already exists, which draws another number;
  // other failures throw and so end the loop.
  do {
    path_ = std::filesystem::temp_directory_path() /
            ("korven-test-" + std::to_string(random() % 1000000000));
  } while (!std::filesystem::create_directory(path_));
#else
  // mkdtemp overwrites the six X in place, so it needs a writable buffer.
  std::string pattern = (std::filesystem::temp_directory_path() / "korven-test-XXXXXX").string();
  path_ = mkdtemp(pattern.data());
#endif
}

ScopedTempDir::~ScopedTempDir() {
  std::error_code ec;
  // Read-only files and folders made by a test must not block the clean-up; nothing thrown
  // here may end the test program.
  std::filesystem::recursive_directory_iterator entry(path_, ec), end;
  for (; !ec && entry != end; entry.increment(ec)) {
#if defined(_WIN32)
    std::filesystem::permissions(entry->path(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add, ec);
#else
    // A folder is visited before its content, so these rights come in time for the increment to
    // open it.
    chmod(entry->path().c_str(), entry->is_directory(ec) ? 0700 : 0600);
#endif
    // A failed change of rights must not stop the loop, while an error of the increment, set after
    // this, does.
    ec.clear();
  }
  std::filesystem::remove_all(path_, ec);
}

std::string ScopedTempDir::Write(const std::string& name, const std::string& bytes) const {
  std::string file = File(name);
  // The temporary stream closes at the end of this statement, so the bytes are written out before
  // the path is returned.
  std::ofstream(PathFromText(file), std::ios::binary) << bytes;
  return file;
}

bool ScopedTempDir::IsHidden(const std::string& path) {
#if defined(_WIN32)
  const DWORD attributes = GetFileAttributesW(PathFromText(path).wstring().c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
#else
  return TextOfPath(PathFromText(path).filename()).rfind('.', 0) == 0;
#endif
}

std::vector<std::string> ScopedTempDir::Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
#if defined(_WIN32)
  // The C++ library lists no folder past the old 260-character limit; the system does, given
  // the \\?\ form of the full path.
  std::wstring pattern = std::filesystem::absolute(folder).wstring();
  if (pattern.rfind(L"\\\\", 0) != 0) pattern = L"\\\\?\\" + pattern;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((pattern + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot list " + TextOfPath(folder));
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(TextOfPath(std::filesystem::path(name)));
  } while (FindNextFileW(search, &found));
  FindClose(search);
#else
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(TextOfPath(entry.path().filename()));
#endif
  // The system lists entries in no fixed order.
  std::sort(names.begin(), names.end());
  return names;
}

std::string ScopedTempDir::Read(const std::string& path) {
  std::ifstream in(PathFromText(path), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
