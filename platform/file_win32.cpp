#include <windows.h>

#include <string>

#include "platform/file.h"
#include "platform/file_time_win32.h"
#include "platform/wide_text_win32.h"

namespace platform {
namespace {

HANDLE Native(FileHandle file) {
  return reinterpret_cast<HANDLE>(file);
}

DWORD Disposition(Creation creation) {
  switch (creation) {
    case Creation::kOpenAlways:
      return OPEN_ALWAYS;
    case Creation::kCreateNew:
      return CREATE_NEW;
    case Creation::kCreateAlways:
      return CREATE_ALWAYS;
    case Creation::kOpenExisting:
      break;
  }
  return OPEN_EXISTING;
}

// One call moves at most this many bytes.
constexpr int64_t kPiece = 1 << 30;

// Closes a handle and leaves the last error as it was before.
void CloseKeepingError(HANDLE handle) {
  const DWORD error = ::GetLastError();
  CloseHandle(handle);
  ::SetLastError(error);
}

// Whether two open handles reach the same file.
bool SameOpenFile(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION x, y;
  return GetFileInformationByHandle(a, &x) && GetFileInformationByHandle(b, &y) &&
         x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
         x.nFileIndexLow == y.nFileIndexLow;
}

// The mark of a file being written: a lock on one byte far beyond any end a file reaches, so
// that it never stands in the way of reading or writing the file itself (Windows locks are
// binding on every handle). Writers hold it shared; a remover takes it alone or not at all.
constexpr DWORD kMarkOffsetHigh = 0x7FFFFFFF;
constexpr DWORD kMarkOffsetLow = 0;

bool LockMark(HANDLE file, bool alone) {
  OVERLAPPED at{};
  at.Offset = kMarkOffsetLow;
  at.OffsetHigh = kMarkOffsetHigh;
  const DWORD flags = alone ? LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY : 0;
  return LockFileEx(file, flags, 0, 1, 0, &at) != 0;
}

// A second handle on a file that shares everything with the other handles there are.
HANDLE OpenSharing(const std::wstring& path, DWORD access) {
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

}  // namespace

FileHandle OpenFileHandle(const char* path, const OpenRequest& request) {
  DWORD access = (request.read ? GENERIC_READ : 0) | (request.write ? GENERIC_WRITE : 0);
  // Reading and writing are shared as asked; deleting and renaming are always allowed, as on
  // Linux, so that a file held open can still be removed.
  DWORD share = FILE_SHARE_DELETE | (request.shareRead ? FILE_SHARE_READ : 0) |
                (request.shareWrite ? FILE_SHARE_WRITE : 0);
  DWORD flags =
      (request.attributes & kAttributeReadOnly) ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
  if (request.attributes & kAttributeSequentialScan) flags |= FILE_FLAG_SEQUENTIAL_SCAN;
  HANDLE file = CreateFileW(WidePath(path).c_str(), access, share, nullptr,
                            Disposition(request.creation), flags, nullptr);
  return file == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<FileHandle>(file);
}

void CloseFile(FileHandle file) {
  if (file != kNoFile) CloseHandle(Native(file));
}

FileHandle StandardInput() {
  return reinterpret_cast<FileHandle>(GetStdHandle(STD_INPUT_HANDLE));
}

int64_t ReadFileBytes(FileHandle file, void* buffer, int64_t bytes) {
  int64_t done = 0;
  while (done < bytes) {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(bytes - done < kPiece ? bytes - done : kPiece);
    if (!::ReadFile(Native(file), static_cast<char*>(buffer) + done, want, &got, nullptr)) {
      // The writer of a pipe went away: the end of the input.
      if (::GetLastError() == ERROR_BROKEN_PIPE) break;
      return -1;
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

int64_t WriteFileBytes(FileHandle file, const void* buffer, int64_t bytes) {
  int64_t done = 0;
  while (done < bytes) {
    DWORD put = 0;
    const DWORD want = static_cast<DWORD>(bytes - done < kPiece ? bytes - done : kPiece);
    if (!::WriteFile(Native(file), static_cast<const char*>(buffer) + done, want, &put, nullptr))
      return done > 0 ? done : -1;
    if (put == 0) break;
    done += put;
  }
  return done;
}

int64_t SeekFile(FileHandle file, int64_t offset, SeekFrom from) {
  const DWORD method = from == SeekFrom::kStart ? FILE_BEGIN
                       : from == SeekFrom::kEnd ? FILE_END
                                                : FILE_CURRENT;
  LARGE_INTEGER distance, position;
  distance.QuadPart = offset;
  if (!SetFilePointerEx(Native(file), distance, &position, method)) return -1;
  return position.QuadPart;
}

int64_t FileSize(FileHandle file) {
  LARGE_INTEGER size;
  return GetFileSizeEx(Native(file), &size) ? size.QuadPart : -1;
}

bool TruncateFile(FileHandle file) {
  return SetEndOfFile(Native(file)) != 0;
}

bool FlushFile(FileHandle file) {
  // A handle without write access has nothing to flush (the system refuses to try).
  return FlushFileBuffers(Native(file)) != 0 || ::GetLastError() == ERROR_ACCESS_DENIED;
}

bool FlushPath(const char* path) {
  const std::wstring name = WidePath(path);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  // A folder's entries need no flush of their own: RenameOver moves with write-through.
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return true;
  HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool flushed = FlushFileBuffers(file) != 0;
  CloseKeepingError(file);
  return flushed;
}

bool IsRegularFile(FileHandle file) {
  BY_HANDLE_FILE_INFORMATION info;
  return GetFileType(Native(file)) == FILE_TYPE_DISK &&
         GetFileInformationByHandle(Native(file), &info) &&
         !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsRegularFilePath(const char* path) {
  const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(attributes & FILE_ATTRIBUTE_DEVICE);
}

FileHandle MarkBeingWritten(const char* path, FileHandle file) {
  const std::wstring name = WidePath(path);
  // A handle of its own, for reading only: the mark outlives the writer's handle.
  HANDLE mark = OpenSharing(name, GENERIC_READ);
  if (mark == INVALID_HANDLE_VALUE) {
    // A file that is being deleted cannot be opened: it was taken for abandoned meanwhile.
    if (::GetLastError() == ERROR_ACCESS_DENIED) ::SetLastError(ERROR_FILE_NOT_FOUND);
    return kNoFile;
  }
  // A file system without such locks leaves the file unmarked.
  LockMark(mark, false);
  // The name must still reach the writer's file once the mark is held.
  HANDLE named = OpenSharing(name, FILE_READ_ATTRIBUTES);
  const bool same = named != INVALID_HANDLE_VALUE && SameOpenFile(mark, Native(file)) &&
                    SameOpenFile(named, Native(file));
  if (named != INVALID_HANDLE_VALUE) CloseHandle(named);
  if (!same) {
    CloseHandle(mark);
    ::SetLastError(ERROR_FILE_NOT_FOUND);
    return kNoFile;
  }
  return reinterpret_cast<FileHandle>(mark);
}

bool RemoveIfAbandoned(const char* path) {
  HANDLE file = OpenSharing(WidePath(path), GENERIC_READ | DELETE);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  // A writer's mark keeps this lock out; while it is held, no writer can mark the file.
  bool removed =
      LockMark(file, true) && GetFileInformationByHandle(file, &info) &&
      !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
  if (removed) {
    // Deleted through the open handle, so that it is this file that goes.
    FILE_DISPOSITION_INFO disposition{TRUE};
    removed = SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                         sizeof disposition) != 0;
  }
  CloseHandle(file);
  return removed;
}

FileHandle OpenToRead(const char* path) {
  HANDLE file = CreateFileW(WidePath(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  return file == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<FileHandle>(file);
}

bool RemoveEmptyFolder(const char* path) {
  return RemoveDirectoryW(WidePath(path).c_str()) != 0;
}

bool IsSymbolicLink(const char* path) {
  const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

int64_t CurrentProcessId() {
  return static_cast<int64_t>(GetCurrentProcessId());
}

bool DeletePath(const char* path) {
  return DeleteFileW(WidePath(path).c_str()) != 0;
}

bool RenameOver(const char* from, const char* to) {
  const std::wstring source = WidePath(from), target = WidePath(to);
  // A read-only file in the way is replaced as well, and its attributes go to the new one.
  const DWORD old = GetFileAttributesW(target.c_str());
  const bool readOnly = old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_READONLY) &&
                        !(old & FILE_ATTRIBUTE_DIRECTORY);
  if (readOnly) SetFileAttributesW(target.c_str(), old & ~FILE_ATTRIBUTE_READONLY);
  if (!MoveFileExW(source.c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = ::GetLastError();
    if (readOnly) SetFileAttributesW(target.c_str(), old);
    ::SetLastError(error);
    return false;
  }
  if (readOnly) SetFileAttributesW(target.c_str(), old);
  return true;
}

bool GetAttributes(const char* path, uint32_t* attributes) {
  const DWORD found = GetFileAttributesW(WidePath(path).c_str());
  if (found == INVALID_FILE_ATTRIBUTES) return false;
  if (found & FILE_ATTRIBUTE_DIRECTORY)
    *attributes = kAttributeFolder;
  else if (found & FILE_ATTRIBUTE_READONLY)
    *attributes = kAttributeReadOnly;
  else
    *attributes = kAttributeNormal;
  return true;
}

namespace {

// Sets or clears one attribute bit of path.
bool SetAttribute(const char* path, DWORD attribute, bool set) {
  const std::wstring name = WidePath(path);
  const DWORD found = GetFileAttributesW(name.c_str());
  if (found == INVALID_FILE_ATTRIBUTES) return false;
  DWORD wanted = set ? (found | attribute) : (found & ~attribute);
  if (wanted == 0) wanted = FILE_ATTRIBUTE_NORMAL;
  return wanted == found || SetFileAttributesW(name.c_str(), wanted) != 0;
}

}  // namespace

bool SetReadOnly(const char* path, bool readOnly) {
  return SetAttribute(path, FILE_ATTRIBUTE_READONLY, readOnly);
}

bool SetHidden(const char* path, bool hidden) {
  return SetAttribute(path, FILE_ATTRIBUTE_HIDDEN, hidden);
}

std::FILE* OpenStdioFile(const char* path) {
  return _wfopen(WidePath(path).c_str(), L"rb");
}

bool GetWriteTime(const char* path, int64_t* nanoseconds) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &data)) return false;
  *nanoseconds = NanosecondsOf(data.ftLastWriteTime);
  return true;
}

bool CreateFolder(const char* path) {
  return CreateDirectoryW(WidePath(path).c_str(), nullptr) != 0;
}

std::string TemporaryFolder() {
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) return std::string(".");
  std::wstring text(folder, length);
  // Without its closing backslash, unless it is a root such as C:\.
  if (text.size() > 3 && text.back() == L'\\') text.pop_back();
  return NarrowText(text);
}

std::string CurrentFolder() {
  const DWORD size = GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return std::string();
  std::wstring folder(size, L'\0');
  const DWORD length = GetCurrentDirectoryW(size, folder.data());
  if (length == 0 || length >= size) return std::string();
  folder.resize(length);
  return NarrowText(folder);
}

std::string ShortPathName(const char* path) {
  const std::wstring wide = WidePath(path);
  const DWORD size = GetShortPathNameW(wide.c_str(), nullptr, 0);
  if (size != 0) {
    std::wstring shortForm(size, L'\0');
    const DWORD length = GetShortPathNameW(wide.c_str(), shortForm.data(), size);
    if (length != 0 && length < size) return NarrowText(shortForm.data(), length);
  }
  return NarrowText(wide);
}

bool ChangeFolder(const char* path) {
  return SetCurrentDirectoryW(WideText(path).c_str()) != 0;
}

}  // namespace platform
