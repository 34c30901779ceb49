/*
 * Wraps one system file handle, opened by a narrow or wide path, in calls that check their
 * arguments and report failure by return value. Both open calls end in openPath, which tries the
 * system, waits and tries again where the flags allow, and turns the last failure into a FileError
 * code. The handle and the two access flags are the shared state: a successful open sets them,
 * close() resets them, and reads and writes test them first. Failed opens, reads and writes also
 * leave a message in errorText_; the seek and size calls do not.
 */
#include "files/disk_file.h"

#include "core/fatal.h"
#include "files/file_error.h"
#include "files/path_text.h"
#include "platform/sleep.h"
#include "platform/system_error.h"

namespace {

// The low two bits of the open flags hold the platform::Creation value.
constexpr uint32_t kCreationMask = 3;
constexpr int kRetryOncePause = 150;
constexpr int kSharingPause = 100;
constexpr int kSharingRetries = 5;
// The largest position or size that the int32_t results can carry.
constexpr int64_t kLargest32 = 2147483647;

// Never yields kReadOnly: openPath derives that from kAccessDenied by looking at the file. Kinds
// without a case of their own become kUnknown.
int32_t FileErrorOf(platform::ErrorKind kind) {
  switch (kind) {
    case platform::ErrorKind::kFileNotFound:
      return FileError::kNotFound;
    case platform::ErrorKind::kPathNotFound:
      return FileError::kFolderMissing;
    case platform::ErrorKind::kTooManyOpenFiles:
      return FileError::kTooManyOpen;
    case platform::ErrorKind::kAccessDenied:
      return FileError::kAccessDenied;
    case platform::ErrorKind::kInvalidDrive:
      return FileError::kNoDrive;
    case platform::ErrorKind::kNotReady:
      return FileError::kNotReady;
    case platform::ErrorKind::kSharingViolation:
      return FileError::kLocked;
    case platform::ErrorKind::kNetworkPath:
      return FileError::kNetworkPath;
    case platform::ErrorKind::kFileExists:
      return FileError::kExists;
    case platform::ErrorKind::kInvalidParameter:
      return FileError::kInvalidParameter;
    case platform::ErrorKind::kInvalidName:
      return FileError::kInvalidName;
    default:
      return FileError::kUnknown;
  }
}

// True when path names an existing file that refuses writing. Leaves the last error alone.
bool IsReadOnlyFile(const String& utf8) {
  int saved = platform::LastSystemError();
  uint32_t attributes = 0;
  bool readOnly = platform::GetAttributes(utf8.TextA(), &attributes) &&
                  (attributes & platform::kAttributeReadOnly) != 0;
  platform::SetLastSystemError(saved);
  return readOnly;
}

// Access is asked for by the absence of NoRead and NoWrite, so flags of 0 request both reading and
// writing.
platform::OpenRequest RequestOf(uint32_t flags, uint32_t attributes) {
  platform::OpenRequest request;
  request.read = (flags & DiskFile::NoRead) == 0;
  request.write = (flags & DiskFile::NoWrite) == 0;
  request.shareRead = (flags & DiskFile::ShareRead) != 0;
  request.shareWrite = (flags & DiskFile::ShareWrite) != 0;
  // Without read access, sharing writing shares reading too; without write access, sharing
  // reading shares writing too.
  if (!request.read && request.shareWrite) request.shareRead = true;
  // For example, NoWrite with ShareRead also sets shareWrite, so another program may hold the file
  // open for writing meanwhile.
  if (!request.write && request.shareRead) request.shareWrite = true;
  request.creation = static_cast<platform::Creation>(flags & kCreationMask);
  request.attributes = attributes;
  return request;
}

}  // namespace

int32_t DiskFile::open(const char* path, uint32_t flags, uint32_t attributes) {
  // The previous file is given up first, so it is closed even when the new open fails.
  close();
  if (flags & WidePath) {
    // With WidePath set, path really points to char16_t text; openW relies on this cast to pass
    // its argument through.
    pathW_.AssignW(reinterpret_cast<const char16_t*>(path));
    pathA_ = PathAFromW(pathW_);
  } else {
    pathW_ = PathWFromA(path);
    if (path != nullptr && path[0] == '|')
      pathA_ = PathAFromW(pathW_);
    else
      pathA_.AssignA(path);
  }
  return openPath(flags, attributes);
}

int32_t DiskFile::openW(const char16_t* path, uint32_t flags, uint32_t attributes) {
  return open(reinterpret_cast<const char*>(path), flags | WidePath, attributes);
}

int32_t DiskFile::openPath(uint32_t flags, uint32_t attributes) {
  // An empty path never reaches the system, so the last system error is set by hand to match the
  // returned code.
  if (pathW_.CountW() == 0) {
    platform::SetLastSystemError(platform::ErrorKind::kInvalidName);
    return failOpen(FileError::kInvalidName, flags);
  }
  platform::OpenRequest request = RequestOf(flags, attributes);
  String utf8 = PathUtf8(pathW_);
  for (int retries = 0;;) {
    handle_ = platform::OpenFileHandle(utf8.TextA(), request);
    if (handle_ != platform::kNoFile) break;
    // With RetryOnce the first failure of whatever kind earns a 150 ms pause and another try,
    // before the error is even classified.
    if (flags & RetryOnce) {
      if (retries++ == 0) {
        platform::SleepMilliseconds(kRetryOncePause);
        continue;
      }
    }
    platform::ErrorKind kind = platform::ClassifyPathError(platform::LastSystemError(), utf8.TextA());
    // Another program may hold the file only briefly. Without RetryOnce a locked file is tried six
    // times with five pauses of 100 ms, so the caller can be blocked for about half a second.
    if (kind == platform::ErrorKind::kSharingViolation && !(flags & NoSharingRetry) &&
        retries < kSharingRetries) {
      ++retries;
      platform::SleepMilliseconds(kSharingPause);
      continue;
    }
    int32_t code = FileErrorOf(kind);
    // The system reports a read-only file as plain denied access. The attribute is looked up only
    // when writing was requested, since it does not hinder reading.
    if (code == FileError::kAccessDenied && request.write && IsReadOnlyFile(utf8))
      code = FileError::kReadOnly;
    return failOpen(code, flags);
  }
  // Set only once a handle exists; after a failed open both stay false from close().
  canRead_ = request.read;
  canWrite_ = request.write;
  if (flags & SeekToEnd) seekFromEnd(0);
  // For callers that only want the file created or its opening tested: the result is success
  // although no handle remains.
  if (flags & CloseAfterOpen) close();
  return FileError::kSuccess;
}

int32_t DiskFile::failOpen(int32_t code, uint32_t flags) {
  // Stored before the fatal message is built, because that message quotes it along with pathA_.
  errorText_.AssignA(FileError::Message(code));
  if (flags & FatalOnFailure)
    FatalExitFormatA("Failed to open required file:\r\n%s\r\n\r\n%s", pathA_.TextA(),
                     errorText_.TextA());
  return code;
}

// May be called repeatedly; without an open file it just clears the access flags.
void DiskFile::close() {
  if (handle_ != platform::kNoFile) {
    // Keeps the caller's last system error from being replaced by whatever closing the handle
    // sets.
    int saved = platform::LastSystemError();
    platform::CloseFile(handle_);
    platform::SetLastSystemError(saved);
    handle_ = platform::kNoFile;
  }
  canRead_ = false;
  canWrite_ = false;
}

// Returns false so that a failed check can store its message and leave in one statement.
bool DiskFile::fail(const char* text) {
  errorText_.AssignA(text);
  return false;
}

bool DiskFile::failWithSystemError() {
  errorText_ = SystemErrorText();
  return false;
}

// All or nothing in its result, though not in its effect: asked for 100 bytes with 40 left, it
// returns false after those 40 have been read. A length of 0 succeeds without any check.
bool DiskFile::read(void* buffer, int32_t n) {
  if (n == 0) return true;
  if (n < 0) {
    errorText_.Clear();
    errorText_.AppendA("Illegal block size ");
    errorText_.AppendIntA(n);
    return false;
  }
  if (buffer == nullptr) return fail("read(NULL)");
  if (!canRead_) return fail("Read access denied");
  if (!isOpen()) return fail("File not open");
  int64_t got = platform::ReadFileBytes(handle_, buffer, n);
  if (got < 0) return failWithSystemError();
  if (got < n) return fail("Read past end of file");
  return true;
}

// Returns the number of bytes read, which may be fewer than n near the end of the file. The false
// from the fail calls becomes 0, the same value as at the end of the file, where errorText_ is
// left as it was. Unlike in read(), n == 0 counts as an error.
int32_t DiskFile::readSome(void* buffer, int32_t n) {
  if (n <= 0) {
    errorText_.Clear();
    errorText_.AppendA("Illegal block size ");
    errorText_.AppendIntA(n);
    return 0;
  }
  if (buffer == nullptr) return fail("NULL block pointer");
  if (!canRead_) return fail("Read access denied");
  if (!isOpen()) return fail("File not open");
  int64_t got = platform::ReadFileBytes(handle_, buffer, n);
  if (got < 0) return failWithSystemError();
  return static_cast<int32_t>(got);
}

bool DiskFile::write(const void* buffer, int32_t n) {
  if (n == 0) return true;
  if (n < 0) return fail("Illegal write size");
  if (!canWrite_) return fail("Write access denied");
  if (!isOpen()) return fail("File not open");
  if (buffer == nullptr) return fail("Illegal write size");
  const char* bytes = static_cast<const char*>(buffer);
  // Writes in pieces of at most kWritePiece bytes. When a later piece fails, the earlier ones are
  // already in the file and are not taken back.
  for (int32_t done = 0; done < n;) {
    int32_t piece = n - done < kWritePiece ? n - done : kWritePiece;
    int64_t put = platform::WriteFileBytes(handle_, bytes + done, piece);
    if (put < 0) return failWithSystemError();
    if (put < piece) return fail("Not all data could be written");
    done += piece;
  }
  return true;
}

// Works in 64 bits, so moving past the 32-bit range with repeated skip() calls is not cut short
// here; only tell() and size() are limited.
bool DiskFile::seekTo(int64_t offset, platform::SeekFrom from) {
  if (!isOpen()) return false;
  int64_t position = platform::SeekFile(handle_, offset, from);
  return position >= 0;
}

bool DiskFile::skip(int32_t delta) {
  return seekTo(delta, platform::SeekFrom::kCurrent);
}

bool DiskFile::seek(int32_t offset) {
  return seekTo(offset, platform::SeekFrom::kStart);
}

// The offset is added to the end, so -128 goes to 128 bytes before it.
bool DiskFile::seekFromEnd(int32_t offset) {
  return seekTo(offset, platform::SeekFrom::kEnd);
}

// A seek by 0 reports the position without moving it. The result is -1 when no file is open, the
// seek fails or the position exceeds kLargest32.
int32_t DiskFile::tell() {
  if (!isOpen()) return -1;
  int64_t position = platform::SeekFile(handle_, 0, platform::SeekFrom::kCurrent);
  return position < 0 || position > kLargest32 ? -1 : static_cast<int32_t>(position);
}

bool DiskFile::hasMore() {
  int32_t position = tell();
  // A -1 from either call ends in false: the first test catches it from tell(), and no valid
  // position is below a size of -1.
  return position >= 0 && position < size();
}

int32_t DiskFile::size() {
  if (!isOpen()) return -1;
  // The size is found by seeking to the end, so the position is remembered first and restored
  // before the result is checked.
  int64_t saved = platform::SeekFile(handle_, 0, platform::SeekFrom::kCurrent);
  if (saved < 0) return -1;
  int64_t end = platform::SeekFile(handle_, 0, platform::SeekFrom::kEnd);
  platform::SeekFile(handle_, saved, platform::SeekFrom::kStart);
  return end < 0 || end > kLargest32 ? -1 : static_cast<int32_t>(end);
}

// Asks the system directly, without moving the position and without the 32-bit limit of size().
int64_t DiskFile::size64() {
  if (!isOpen()) return -1;
  return platform::FileSize(handle_);
}

bool DiskFile::truncate() {
  if (!canWrite_ || !isOpen()) return false;
  return platform::TruncateFile(handle_);
}

bool DiskFile::flush() {
  if (!isOpen()) return false;
  return platform::FlushFile(handle_);
}

// Reads from offset 0 wherever the position stands. The largest file accepted is 2147483645 bytes.
// Its own refusals set the last system error but not errorText_.
bool DiskFile::readAll(String& out) {
  if (!isOpen()) {
    platform::SetLastSystemError(platform::ErrorKind::kInvalidHandle);
    return false;
  }
  // A file beyond 2 GiB cannot be held in one String.
  if (size64() > kLargest32 - 2) {
    platform::SetLastSystemError(platform::ErrorKind::kNotEnoughMemory);
    return false;
  }
  int32_t n = size();
  if (n < 1) {
    out.Clear();
    return true;
  }
  if (out.TrySetLength(n) == nullptr) {
    platform::SetLastSystemError(platform::ErrorKind::kNotEnoughMemory);
    return false;
  }
  if (readAt(out.data, n, 0)) return true;
  // Drops a partly filled buffer, so a failed read never hands back incomplete content.
  out.Clear();
  return false;
}
