/*
 * Maps the calling thread's Win32 last-error value to and from the portable ErrorKind values. Each
 * kind is stored as a code that ClassifyError turns back into the same kind, while further related
 * codes are folded in on the way back. Path classification needs no file system check here, and
 * ErrorText asks the system for its message and trims it.
 */
#include <windows.h>

#include <string>

#include "platform/system_error.h"
#include "platform/wide_text_win32.h"

namespace platform {

int LastSystemError() {
  return static_cast<int>(::GetLastError());
}

void SetLastSystemError(int code) {
  ::SetLastError(static_cast<DWORD>(code));
}

void SetLastSystemError(ErrorKind kind) {
  // The starting value serves kOther, whose case only breaks. ERROR_GEN_FAILURE has no case in
  // ClassifyError, so it comes back as kOther through the default.
  DWORD code = ERROR_GEN_FAILURE;
  switch (kind) {
    case ErrorKind::kNone:
      code = ERROR_SUCCESS;
      break;
    case ErrorKind::kFileNotFound:
      code = ERROR_FILE_NOT_FOUND;
      break;
    case ErrorKind::kPathNotFound:
      code = ERROR_PATH_NOT_FOUND;
      break;
    case ErrorKind::kTooManyOpenFiles:
      code = ERROR_TOO_MANY_OPEN_FILES;
      break;
    case ErrorKind::kAccessDenied:
      code = ERROR_ACCESS_DENIED;
      break;
    case ErrorKind::kInvalidDrive:
      code = ERROR_INVALID_DRIVE;
      break;
    case ErrorKind::kNotReady:
      code = ERROR_NOT_READY;
      break;
    case ErrorKind::kSharingViolation:
      code = ERROR_SHARING_VIOLATION;
      break;
    case ErrorKind::kNetworkPath:
      code = ERROR_BAD_NETPATH;
      break;
    case ErrorKind::kFileExists:
      code = ERROR_FILE_EXISTS;
      break;
    case ErrorKind::kInvalidParameter:
      code = ERROR_INVALID_PARAMETER;
      break;
    case ErrorKind::kInvalidName:
      code = ERROR_INVALID_NAME;
      break;
    case ErrorKind::kInvalidHandle:
      code = ERROR_INVALID_HANDLE;
      break;
    case ErrorKind::kNotEnoughMemory:
      code = ERROR_NOT_ENOUGH_MEMORY;
      break;
    case ErrorKind::kRequestAborted:
      code = ERROR_REQUEST_ABORTED;
      break;
    case ErrorKind::kOther:
      break;
  }
  ::SetLastError(code);
}

ErrorKind ClassifyError(int code) {
  // The cast matches the unsigned type of the system's codes; a negative value becomes a large
  // one, so -1 turns into 0xFFFFFFFF and ends as kOther.
  switch (static_cast<DWORD>(code)) {
    case ERROR_SUCCESS:
      return ErrorKind::kNone;
    case ERROR_FILE_NOT_FOUND:
      return ErrorKind::kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
      return ErrorKind::kPathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES:
      return ErrorKind::kTooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return ErrorKind::kAccessDenied;
    case ERROR_INVALID_DRIVE:
      return ErrorKind::kInvalidDrive;
    case ERROR_NOT_READY:
      return ErrorKind::kNotReady;
    case ERROR_SHARING_VIOLATION:
    // A byte range locked by another process counts as the same conflict as a refused open.
    case ERROR_LOCK_VIOLATION:
      return ErrorKind::kSharingViolation;
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_NETNAME_DELETED:
    case ERROR_NETWORK_UNREACHABLE:
      return ErrorKind::kNetworkPath;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return ErrorKind::kFileExists;
    case ERROR_INVALID_PARAMETER:
      return ErrorKind::kInvalidParameter;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return ErrorKind::kInvalidName;
    case ERROR_INVALID_HANDLE:
      return ErrorKind::kInvalidHandle;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ErrorKind::kNotEnoughMemory;
    case ERROR_REQUEST_ABORTED:
    // I/O that was cancelled ends with this code, so it is reported like an aborted request.
    case ERROR_OPERATION_ABORTED:
      return ErrorKind::kRequestAborted;
    default:
      return ErrorKind::kOther;
  }
}

// Windows tells a missing file from a missing folder itself.
ErrorKind ClassifyPathError(int code, const char*) {
  return ClassifyError(code);
}

std::string ErrorText(int code) {
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address here,
  // which is why the address of the pointer is cast to the buffer type. Inserts are ignored
  // because no arguments are passed for placeholders such as %1.
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // A length of 0 means the lookup failed, for instance for an unknown code, and gives an empty
  // string.
  std::string result = length != 0 && text != nullptr ? NarrowText(text, length) : std::string();
  // The buffer belongs to this function and must be released with LocalFree, after the text has
  // been converted into result.
  if (text != nullptr) LocalFree(text);
  // System messages usually end in a line break: "Access is denied.\r\n" becomes "Access is
  // denied.".
  while (!result.empty() && (result.back() == ' ' || result.back() == '\t' ||
                             result.back() == '\r' || result.back() == '\n'))
    result.pop_back();
  return result;
}

}  // namespace platform
