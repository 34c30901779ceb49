/*
 * Opens each path just long enough to read its volume serial number and file index, then compares
 * those.
 */
#include <windows.h>

#include "platform/same_file.h"
#include "platform/wide_text_win32.h"

namespace platform {

namespace {

// The volume and file index of path (a folder too), without opening it for reading.
bool Identify(const char* path, BY_HANDLE_FILE_INFORMATION& info) {
  // Access 0 asks for metadata only, and full sharing lets other handles keep reading, writing or
  // deleting. CreateFileW needs FILE_FLAG_BACKUP_SEMANTICS to open a folder.
  HANDLE file =
      CreateFileW(WidePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool known = GetFileInformationByHandle(file, &info) != 0;
  CloseHandle(file);
  return known;
}

}  // namespace

bool IsSameFile(const char* a, const char* b) {
  BY_HANDLE_FILE_INFORMATION first, second;
  if (!a || !b || !Identify(a, first) || !Identify(b, second)) return false;
  // The index comes in two halves and identifies a file only within its volume, so all three must
  // match.
  return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

}  // namespace platform
