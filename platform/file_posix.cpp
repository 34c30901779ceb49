#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/file.h"

namespace platform {
namespace {

constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

int AccessFlags(const OpenRequest& request) {
  if (request.read && request.write) return O_RDWR;
  return request.write ? O_WRONLY : O_RDONLY;
}

int CreationFlags(Creation creation) {
  switch (creation) {
    case Creation::kOpenAlways:
      return O_CREAT;
    case Creation::kCreateNew:
      return O_CREAT | O_EXCL;
    case Creation::kCreateAlways:
      return O_CREAT;  // emptied once the lock is held
    case Creation::kOpenExisting:
      break;
  }
  return 0;
}

// A file without write permission for anyone is read-only, for the superuser too.
bool RefusesWriting(const char* path, const OpenRequest& request) {
  if (!request.write || request.creation == Creation::kCreateNew) return false;
  struct stat info;
  return stat(path, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & kAnyWrite) == 0;
}

void CloseKeepingError(int fd, int error) {
  close(fd);
  errno = error;
}

}  // namespace

FileHandle OpenFileHandle(const char* path, const OpenRequest& request) {
  if (RefusesWriting(path, request)) {
    errno = EACCES;
    return kNoFile;
  }
  mode_t mode = (request.attributes & kAttributeReadOnly) ? 0444 : 0666;
  int fd;
  do {
    // Not blocking, so that a pipe without a writer cannot hold up the open.
    fd = open(path, AccessFlags(request) | CreationFlags(request.creation) | O_CLOEXEC | O_NONBLOCK,
              mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return kNoFile;
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    CloseKeepingError(fd, EISDIR);
    return kNoFile;
  }
  // Sharing: an opener that lets nobody else write holds the file alone; every other opener
  // holds it jointly, which keeps out a later one that wants it alone.
  if (flock(fd, (request.shareWrite ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    CloseKeepingError(fd, EWOULDBLOCK);
    return kNoFile;
  }
  if (request.creation == Creation::kCreateAlways && ftruncate(fd, 0) != 0) {
    CloseKeepingError(fd, errno);
    return kNoFile;
  }
  if (request.attributes & kAttributeSequentialScan) posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return fd;
}

void CloseFile(FileHandle file) {
  if (file != kNoFile) close(static_cast<int>(file));
}

FileHandle StandardInput() {
  return STDIN_FILENO;
}

int64_t ReadFileBytes(FileHandle file, void* buffer, int64_t bytes) {
  int64_t done = 0;
  while (done < bytes) {
    ssize_t got = read(static_cast<int>(file), static_cast<char*>(buffer) + done, bytes - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += got;
  }
  return done;
}

int64_t WriteFileBytes(FileHandle file, const void* buffer, int64_t bytes) {
  int64_t done = 0;
  while (done < bytes) {
    ssize_t put =
        write(static_cast<int>(file), static_cast<const char*>(buffer) + done, bytes - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return done > 0 ? done : -1;
    if (put == 0) break;
    done += put;
  }
  return done;
}

int64_t SeekFile(FileHandle file, int64_t offset, SeekFrom from) {
  int whence = from == SeekFrom::kStart ? SEEK_SET : from == SeekFrom::kEnd ? SEEK_END : SEEK_CUR;
  off_t position = lseek(static_cast<int>(file), offset, whence);
  return position < 0 ? -1 : position;
}

int64_t FileSize(FileHandle file) {
  struct stat info;
  if (fstat(static_cast<int>(file), &info) != 0) return -1;
  return info.st_size;
}

bool TruncateFile(FileHandle file) {
  off_t position = lseek(static_cast<int>(file), 0, SEEK_CUR);
  return position >= 0 && ftruncate(static_cast<int>(file), position) == 0;
}

bool FlushFile(FileHandle file) {
  return fsync(static_cast<int>(file)) == 0;
}

bool FlushPath(const char* path) {
  int fd;
  do {
    fd = open(path, O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  bool flushed = fsync(fd) == 0;
  close(fd);
  return flushed;
}

bool IsRegularFile(FileHandle file) {
  struct stat info;
  return fstat(static_cast<int>(file), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsRegularFilePath(const char* path) {
  struct stat info;
  return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

namespace {

// Sets an open-file-description lock on the whole file: it belongs to the open, not to the
// process, so it holds between threads too and no other close of the file drops it.
bool LockWhole(int fd, short type, bool wait) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  int result;
  do {
    result = fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

FileHandle MarkBeingWritten(const char* path, FileHandle file) {
  // A handle of its own, for reading only (which any creator of the file has): the sharing
  // lock of the writer's handle stays the writer's, and the mark outlives that handle.
  int mark = open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (mark < 0) return kNoFile;
  // A file system without such locks leaves the file unmarked.
  LockWhole(mark, F_RDLCK, true);
  struct stat own, marked, named;
  if (fstat(static_cast<int>(file), &own) != 0 || fstat(mark, &marked) != 0 ||
      stat(path, &named) != 0 || !SameFile(own, marked) || !SameFile(own, named)) {
    // Taken for abandoned and removed in the moment before the mark.
    CloseKeepingError(mark, ENOENT);
    return kNoFile;
  }
  return mark;
}

bool RemoveIfAbandoned(const char* path) {
  int fd = open(path, O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat opened, named;
  // A writer's mark keeps this lock out; while it is held, no writer can mark the file.
  bool removed = LockWhole(fd, F_WRLCK, false) && fstat(fd, &opened) == 0 &&
                 S_ISREG(opened.st_mode) && lstat(path, &named) == 0 && SameFile(opened, named) &&
                 unlink(path) == 0;
  close(fd);
  return removed;
}

FileHandle OpenToRead(const char* path) {
  int fd;
  do {
    // Not blocking, so that a pipe without a writer cannot hold up the open.
    fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? kNoFile : fd;
}

bool RemoveEmptyFolder(const char* path) {
  return rmdir(path) == 0;
}

bool IsSymbolicLink(const char* path) {
  struct stat info;
  return lstat(path, &info) == 0 && S_ISLNK(info.st_mode);
}

int64_t CurrentProcessId() {
  return static_cast<int64_t>(getpid());
}

bool DeletePath(const char* path) {
  return unlink(path) == 0;
}

bool RenameOver(const char* from, const char* to) {
  struct stat old;
  if (stat(to, &old) == 0 && S_ISREG(old.st_mode)) chmod(from, old.st_mode & 07777);
  return rename(from, to) == 0;
}

bool GetAttributes(const char* path, uint32_t* attributes) {
  struct stat info;
  if (stat(path, &info) != 0) return false;
  if (S_ISDIR(info.st_mode))
    *attributes = kAttributeFolder;
  else if ((info.st_mode & kAnyWrite) == 0)
    *attributes = kAttributeReadOnly;
  else
    *attributes = kAttributeNormal;
  return true;
}

bool SetReadOnly(const char* path, bool readOnly) {
  struct stat info;
  if (stat(path, &info) != 0) return false;
  mode_t mode = info.st_mode & 07777;
  mode = readOnly ? (mode & ~kAnyWrite) : (mode | S_IWUSR);
  return chmod(path, mode) == 0;
}

bool SetHidden(const char* path, bool) {
  return access(path, F_OK) == 0;
}

std::FILE* OpenStdioFile(const char* path) {
  return std::fopen(path, "rb");
}

bool GetWriteTime(const char* path, int64_t* nanoseconds) {
  struct stat info;
  if (stat(path, &info) != 0) return false;
  *nanoseconds = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return true;
}

bool CreateFolder(const char* path) {
  return mkdir(path, 0777) == 0;
}

std::string ShortPathName(const char* path) {
  return path;
}

std::string TemporaryFolder() {
  const char* folder = getenv("TMPDIR");
  return folder != nullptr && folder[0] == '/' ? std::string(folder) : std::string("/tmp");
}

std::string CurrentFolder() {
  std::string folder(PATH_MAX, '\0');
  while (getcwd(folder.data(), folder.size()) == nullptr) {
    if (errno != ERANGE) return std::string();
    folder.resize(folder.size() * 2);
  }
  folder.resize(folder.find('\0'));
  return folder;
}

bool ChangeFolder(const char* path) {
  return chdir(path) == 0;
}

}  // namespace platform
