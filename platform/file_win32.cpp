#include <windows.h>

#include <string>

#include "platform/file.h"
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
  HANDLE file = CreateFileW(WideText(path).c_str(), access, share, nullptr,
                            Disposition(request.creation), flags, nullptr);
  return file == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<FileHandle>(file);
}

void CloseFile(FileHandle file) {
  if (file != kNoFile) CloseHandle(Native(file));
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
  return FlushFileBuffers(Native(file)) != 0;
}

bool DeletePath(const char* path) {
  return DeleteFileW(WideText(path).c_str()) != 0;
}

bool RenameOver(const char* from, const char* to) {
  const std::wstring source = WideText(from), target = WideText(to);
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
  const DWORD found = GetFileAttributesW(WideText(path).c_str());
  if (found == INVALID_FILE_ATTRIBUTES) return false;
  if (found & FILE_ATTRIBUTE_DIRECTORY)
    *attributes = kAttributeFolder;
  else if (found & FILE_ATTRIBUTE_READONLY)
    *attributes = kAttributeReadOnly;
  else
    *attributes = kAttributeNormal;
  return true;
}

bool SetReadOnly(const char* path, bool readOnly) {
  const std::wstring name = WideText(path);
  const DWORD found = GetFileAttributesW(name.c_str());
  if (found == INVALID_FILE_ATTRIBUTES) return false;
  DWORD wanted = readOnly ? (found | FILE_ATTRIBUTE_READONLY) : (found & ~FILE_ATTRIBUTE_READONLY);
  if (wanted == 0) wanted = FILE_ATTRIBUTE_NORMAL;
  return SetFileAttributesW(name.c_str(), wanted) != 0;
}

std::FILE* OpenStdioFile(const char* path) {
  return _wfopen(WideText(path).c_str(), L"rb");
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

bool ChangeFolder(const char* path) {
  return SetCurrentDirectoryW(WideText(path).c_str()) != 0;
}

}  // namespace platform
