/*
 * Reports the kind, size and write time of files on Windows and reads at an offset. Both status
 * calls hand the system's attributes to one helper, while pipes and consoles get the default
 * status before that. ReadFileAt moves the handle's position for a moment, so nothing else may
 * read or seek on that handle meanwhile.
 */
#include <windows.h>

#include "platform/file_status.h"
#include "platform/file_time_win32.h"
#include "platform/wide_text_win32.h"

namespace platform {
namespace {

void Fill(DWORD attributes, DWORD sizeHigh, DWORD sizeLow, const FILETIME& written,
          FileStatus* status) {
  status->regular = !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
  // Joined as unsigned halves: high 1 and low 5 give 4294967301 bytes.
  status->size = static_cast<int64_t>((static_cast<uint64_t>(sizeHigh) << 32) | sizeLow);
  status->modifiedNanos = NanosecondsOf(written);
}

}  // namespace

bool StatusOfFile(FileHandle file, FileStatus* status) {
  HANDLE handle = reinterpret_cast<HANDLE>(file);
  const DWORD type = GetFileType(handle);
  // An unknown type can be a valid answer; only the last error marks a failure.
  if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR) return false;
  if (type != FILE_TYPE_DISK) {  // a pipe or a console: neither a file nor a size
    *status = FileStatus{};
    return true;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return false;
  Fill(info.dwFileAttributes, info.nFileSizeHigh, info.nFileSizeLow, info.ftLastWriteTime, status);
  return true;
}

bool StatusOfPath(const char* path, FileStatus* status) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &data)) return false;
  Fill(data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow, data.ftLastWriteTime, status);
  return true;
}

int64_t ReadFileAt(FileHandle file, void* buffer, int64_t bytes, int64_t offset) {
  HANDLE handle = reinterpret_cast<HANDLE>(file);
  // A read at an offset moves a Windows file's position, which is put back after it.
  LARGE_INTEGER none{}, position;
  if (!SetFilePointerEx(handle, none, &position, FILE_CURRENT)) return -1;
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
  // One call asks for at most 1 GiB, which fits a DWORD; a larger request comes back short.
  const DWORD want = bytes > (1 << 30) ? (1 << 30) : static_cast<DWORD>(bytes);
  DWORD got = 0;
  const bool read = ReadFile(handle, buffer, want, &got, &at) != 0;
  // Saved first, because putting the position back can change the last error.
  const DWORD error = ::GetLastError();
  SetFilePointerEx(handle, position, nullptr, FILE_BEGIN);
  if (read) return got;
  // A read starting at or past the end fails with this code, which callers see as a count of 0.
  if (error == ERROR_HANDLE_EOF) return 0;
  ::SetLastError(error);
  return -1;
}

}  // namespace platform
