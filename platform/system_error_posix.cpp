/*
 * Keeps the thread's errno and the portable ErrorKind values in step on Linux. Setting a kind
 * picks one representative errno, while ClassifyError folds many errno values into one kind, so a
 * round trip can change the kind. ClassifyPathError starts from ClassifyError and looks at the
 * file system only when ENOENT leaves open whether the file or its folder is missing. ErrorText
 * works from the number alone and leaves that classification aside.
 */
#include <errno.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "platform/system_error.h"

namespace platform {

int LastSystemError() {
  return errno;
}

void SetLastSystemError(int code) {
  errno = code;
}

void SetLastSystemError(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::kNone:
      errno = 0;
      break;
    case ErrorKind::kFileNotFound:
    // ENOENT stands for both kinds, so ClassifyError reads a stored kPathNotFound back as
    // kFileNotFound; only ClassifyPathError can tell them apart again.
    case ErrorKind::kPathNotFound:
      errno = ENOENT;
      break;
    case ErrorKind::kTooManyOpenFiles:
      errno = EMFILE;
      break;
    case ErrorKind::kAccessDenied:
      errno = EACCES;
      break;
    case ErrorKind::kInvalidDrive:
    // Both drive kinds share ENOMEDIUM, which ClassifyError reads back as kNotReady.
    case ErrorKind::kNotReady:
      errno = ENOMEDIUM;
      break;
    case ErrorKind::kSharingViolation:
      errno = EWOULDBLOCK;
      break;
    case ErrorKind::kNetworkPath:
      errno = ENETUNREACH;
      break;
    case ErrorKind::kFileExists:
      errno = EEXIST;
      break;
    // An unusable name (an empty path among them) is an invalid argument here.
    case ErrorKind::kInvalidParameter:
    case ErrorKind::kInvalidName:
      errno = EINVAL;
      break;
    case ErrorKind::kInvalidHandle:
      errno = EBADF;
      break;
    case ErrorKind::kNotEnoughMemory:
      errno = ENOMEM;
      break;
    case ErrorKind::kRequestAborted:
      errno = ECANCELED;
      break;
    case ErrorKind::kOther:
      errno = EIO;
      break;
  }
}

ErrorKind ClassifyError(int code) {
  switch (code) {
    case 0:
      return ErrorKind::kNone;
    case ENOENT:
      return ErrorKind::kFileNotFound;
    case ENOTDIR:
    case ELOOP:
      return ErrorKind::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return ErrorKind::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return ErrorKind::kAccessDenied;
    case ENOMEDIUM:
    case ENXIO:
    case ENODEV:
      return ErrorKind::kNotReady;
    // A lock held by another opener, or a running program's file.
    case EWOULDBLOCK:
    case ETXTBSY:
      return ErrorKind::kSharingViolation;
    case ENETUNREACH:
    case ENETDOWN:
    case EHOSTUNREACH:
    case EHOSTDOWN:
    case ENOLINK:
    case ESTALE:
    case EREMOTEIO:
      return ErrorKind::kNetworkPath;
    case EEXIST:
      return ErrorKind::kFileExists;
    case EINVAL:
      return ErrorKind::kInvalidParameter;
    case ENAMETOOLONG:
    case EILSEQ:
      return ErrorKind::kInvalidName;
    case EBADF:
      return ErrorKind::kInvalidHandle;
    case ENOMEM:
      return ErrorKind::kNotEnoughMemory;
    case ECANCELED:
      return ErrorKind::kRequestAborted;
    default:
      return ErrorKind::kOther;
  }
}

ErrorKind ClassifyPathError(int code, const char* path) {
  ErrorKind kind = ClassifyError(code);
  if (kind != ErrorKind::kFileNotFound || path == nullptr) return kind;
  // Trailing slashes go first so that the last component is cut off, not an empty one: "/a/b/"
  // becomes "/a/b" and then the folder "/a".
  std::string folder(path);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  size_t slash = folder.rfind('/');
  if (slash == std::string::npos) return kind;  // the current folder exists
  // A slash at index 0 is the root itself, so "/x" keeps one character and checks "/" instead of
  // an empty path.
  folder.resize(slash == 0 ? 1 : slash);
  // A failing stat overwrites errno; restoring it keeps the caller's error readable through
  // LastSystemError.
  int saved = errno;
  struct stat info;
  bool folderExists = stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  errno = saved;
  return folderExists ? kind : ErrorKind::kPathNotFound;
}

std::string ErrorText(int code) {
  // strerrordesc_np returns null for an unknown number, which gives an empty text.
  const char* text = strerrordesc_np(code);
  std::string result = text != nullptr ? text : "";
  while (!result.empty() && strchr(" \t\r\n", result.back()) != nullptr) result.pop_back();
  return result;
}

}  // namespace platform
