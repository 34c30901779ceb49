#include "platform/dynamic_library.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr char kWindowsSuffix[] = ".dll";
constexpr char kPlatformSuffix[] = ".so";

// The folder of the running executable (symbolic links resolved) with a trailing "/", or false
// when unknown.
bool ExecutableFolder(char* out, int size) {
  ssize_t n = readlink("/proc/self/exe", out, size - 1);
  if (n <= 0 || n >= size - 1) return false;
  out[n] = 0;
  char* slash = strrchr(out, '/');
  if (!slash) return false;
  slash[1] = 0;
  return true;
}

void* Open(const char* path) {
  return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

// Opens folder + below + file when that file exists; null otherwise.
void* OpenIn(const char* folder, const char* below, const char* file) {
  char path[PATH_MAX];
  int n = snprintf(path, sizeof(path), "%s%s%s", folder, below, file);
  if (n <= 0 || n >= static_cast<int>(sizeof(path)) || access(path, F_OK) != 0) return nullptr;
  return Open(path);
}

}  // namespace

bool LibraryFileName(const char* name, char* out, int size) {
  size_t length = strlen(name);
  size_t suffix = sizeof(kWindowsSuffix) - 1;
  bool mapped = length >= suffix && strcasecmp(name + length - suffix, kWindowsSuffix) == 0;
  size_t stem = mapped ? length - suffix : length;
  size_t total = stem + (mapped ? sizeof(kPlatformSuffix) - 1 : 0);
  if (size <= 0 || total >= static_cast<size_t>(size)) return false;
  memcpy(out, name, stem);
  if (mapped) memcpy(out + stem, kPlatformSuffix, sizeof(kPlatformSuffix) - 1);
  out[total] = 0;
  return true;
}

LibraryHandle LoadDynamicLibrary(const char* name) {
  char file[PATH_MAX];
  if (!name || !*name || !LibraryFileName(name, file, sizeof(file))) return nullptr;
  // dlopen would search a name with a slash nowhere else, which is what a path asks for.
  if (strchr(file, '/')) return Open(file);

  char folder[PATH_MAX];
  if (ExecutableFolder(folder, sizeof(folder))) {
    const char* const below[] = {"", KORVEN_LIBRARY_FOLDER};
    for (const char* subfolder : below) {
      if (void* library = OpenIn(folder, subfolder, file)) return library;
    }
  }
  return Open(file);
}

void* LibrarySymbol(LibraryHandle library, const char* name) {
  if (!library || !name) return nullptr;
  return dlsym(library, name);
}

void FreeDynamicLibrary(LibraryHandle library) {
  if (library) dlclose(library);
}

}  // namespace platform
