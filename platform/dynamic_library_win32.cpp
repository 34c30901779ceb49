/*
 * Loads libraries on Windows and looks up their symbols. A name with a folder separator is loaded
 * from that path; a bare name is tried beside the running executable first, then through the
 * system's search. Handles are the HMODULE values themselves, and Windows counts loads, so each
 * successful load needs its own FreeDynamicLibrary.
 */
#include <windows.h>

#include <cstring>
#include <string>

#include "platform/dynamic_library.h"
#include "platform/wide_text_win32.h"

namespace platform {

namespace {

// The folder of the running executable with a trailing backslash; empty when unknown.
std::wstring ExecutableFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::wstring();
    // A path that was cut off returns the full buffer size, so only a smaller length is a whole
    // path; otherwise the buffer doubles and the call is repeated.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

}  // namespace

bool LibraryFileName(const char* name, char* out, int size) {
  const size_t length = std::strlen(name);
  // The terminator needs room too: a 12-character name needs size 13.
  if (size <= 0 || length >= static_cast<size_t>(size)) return false;
  std::memcpy(out, name, length + 1);
  return true;
}

LibraryHandle LoadDynamicLibrary(const char* name) {
  if (!name || !*name) return nullptr;
  const std::wstring file = platform::WideText(name);
  // A path is loaded from there alone, with its own folder searched for what it needs.
  if (file.find_first_of(L"\\/") != std::wstring::npos)
    return LoadLibraryExW(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  const std::wstring beside = ExecutableFolder() + file;
  // A file that is there but fails to load still leaves the system's search to try.
  if (GetFileAttributesW(beside.c_str()) != INVALID_FILE_ATTRIBUTES) {
    if (HMODULE library = LoadLibraryExW(beside.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH))
      return library;
  }
  return LoadLibraryExW(file.c_str(), nullptr, 0);
}

void* LibrarySymbol(LibraryHandle library, const char* name) {
  if (!library || !name) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void FreeDynamicLibrary(LibraryHandle library) {
  if (library) FreeLibrary(static_cast<HMODULE>(library));
}

}  // namespace platform
