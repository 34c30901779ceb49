// The system's last error: reading, setting, classifying and describing it.
#pragma once

#include <string>

namespace platform {

// What a system error means to the file layer, independent of the system's own numbers.
enum class ErrorKind {
  kNone,
  kFileNotFound,
  kPathNotFound,
  kTooManyOpenFiles,
  kAccessDenied,
  kInvalidDrive,
  kNotReady,
  kSharingViolation,
  kNetworkPath,
  kFileExists,
  kInvalidParameter,
  kInvalidName,
  kInvalidHandle,
  kNotEnoughMemory,
  kRequestAborted,
  kOther,
};

// The calling thread's last system error number (0 when none).
int LastSystemError();
void SetLastSystemError(int code);
// Sets the last error to the system's number for kind.
void SetLastSystemError(ErrorKind kind);
// The kind of a system error number. A missing file and a missing folder share one number on
// this system; ClassifyPathError tells them apart.
ErrorKind ClassifyError(int code);
// As ClassifyError, for an error met on path: "not found" becomes kPathNotFound when the folder
// that should hold path does not exist either. Leaves the last error as it was.
ErrorKind ClassifyPathError(int code, const char* path);
// The C library's text for code without a trailing line break; empty when it has none.
std::string ErrorText(int code);

}  // namespace platform
