// Files by handle and by path. Paths are UTF-8 text; failures leave the reason in the last
// error (platform/system_error.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

// The separator of folder names in paths.
#if defined(_WIN32)
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

using FileHandle = intptr_t;
constexpr FileHandle kNoFile = -1;

// The longest name of one folder entry, in bytes.
constexpr int kMaxNameBytes = 255;

// Attribute bits as the file layer sees them.
constexpr uint32_t kAttributeReadOnly = 0x1;
constexpr uint32_t kAttributeFolder = 0x10;
constexpr uint32_t kAttributeNormal = 0x80;
// A directory entry that is a symbolic link (the bit Windows gives reparse points); the other
// bits describe the link's target.
constexpr uint32_t kAttributeLink = 0x400;
constexpr uint32_t kAttributeSequentialScan = 0x08000000;

enum class Creation { kOpenAlways, kOpenExisting, kCreateNew, kCreateAlways };

struct OpenRequest {
  bool read = false;
  bool write = false;
  bool shareRead = false;
  bool shareWrite = false;
  Creation creation = Creation::kOpenExisting;
  uint32_t attributes = kAttributeNormal;
};

// Opens or creates path. An open that does not share writing holds the file against every other
// opener until closed; an opener that meets such a holder fails with kSharingViolation. A file
// without write permission for anyone refuses write access (kAccessDenied), whoever asks.
// Folders are refused with kAccessDenied. Returns kNoFile on failure.
FileHandle OpenFileHandle(const char* path, const OpenRequest& request);
void CloseFile(FileHandle file);
// The process's standard input, for reading (not to be closed).
FileHandle StandardInput();
// The count of bytes read or written (0 at the end of a file), or -1.
int64_t ReadFileBytes(FileHandle file, void* buffer, int64_t bytes);
int64_t WriteFileBytes(FileHandle file, const void* buffer, int64_t bytes);

enum class SeekFrom { kStart, kCurrent, kEnd };
// Moves the position; returns the new position, or -1 (position unchanged) on failure.
int64_t SeekFile(FileHandle file, int64_t offset, SeekFrom from);
// The size of the open file, or -1.
int64_t FileSize(FileHandle file);
// Makes the file end at its current position.
bool TruncateFile(FileHandle file);
// Writes the system's buffers for the file to the disk.
bool FlushFile(FileHandle file);
// Writes the system's buffers for the file or folder path to the disk (a folder: its entries,
// so that a rename in it lasts).
bool FlushPath(const char* path);
// Whether the open file, or the file path names (following links), is a regular file: not a
// device, a pipe, a socket or a folder.
bool IsRegularFile(FileHandle file);
bool IsRegularFilePath(const char* path);

// A mark that a file is being written, which other processes can see: a lock on the file,
// apart from the sharing lock of OpenFile, held until the returned handle is closed.
// MarkBeingWritten marks file (just created as path) and returns the handle that holds the
// mark; kNoFile (last error set) when path no longer names that file (another process took
// it for abandoned and removed it meanwhile) or cannot be opened again. RemoveIfAbandoned
// deletes path when no process holds that mark on it (a file left behind by a process that
// was killed) and returns whether it did.
FileHandle MarkBeingWritten(const char* path, FileHandle file);
bool RemoveIfAbandoned(const char* path);

// Deletes a file (not a folder).
bool DeletePath(const char* path);
// Whether RenameOver can put a file in the place of one that is still open. Windows refuses to
// replace an open file (whatever its share modes), so its holder must close it first.
#if defined(_WIN32)
constexpr bool kReplacesOpenFiles = false;
#else
constexpr bool kReplacesOpenFiles = true;
#endif
// Puts the file from in the place of to in one step, replacing an existing file there, which
// then lends its permission bits to the new one. Both must be in the same file system.
bool RenameOver(const char* from, const char* to);
// The attribute bits of path (kAttributeFolder, kAttributeReadOnly; kAttributeNormal when
// neither applies).
bool GetAttributes(const char* path, uint32_t* attributes);
// Sets or clears the read-only state: no write permission for anyone, or write permission for
// the owner again.
bool SetReadOnly(const char* path, bool readOnly);
// Gives path the hidden attribute or takes it away, for the files a conversion keeps beside
// the user's while it works. On Windows that is the file's hidden attribute; Linux has none (a
// name that begins with "." hides a file there), and this only tells whether path exists.
bool SetHidden(const char* path, bool hidden);

// Opens path for binary reading through the C library (for libraries that read a FILE*); on
// Windows by its 16-bit name. Null on failure.
std::FILE* OpenStdioFile(const char* path);
// The time of the last change to the file's contents (or a folder's), in nanoseconds since
// 1970-01-01 UTC.
bool GetWriteTime(const char* path, int64_t* nanoseconds);
// Creates one folder, readable and writable as the process's file mode mask allows; false when
// it cannot be made, also when something of that name exists (kFileExists).
bool CreateFolder(const char* path);
// Opens the file path for reading only, sharing everything, without the sharing lock of
// OpenFileHandle: for readers of many small files that must not keep writers out (a folder's
// regular file or a folder fails only when it cannot be read). kNoFile on failure.
FileHandle OpenToRead(const char* path);
// Removes the folder path when it is empty; false otherwise (or when it cannot be removed).
bool RemoveEmptyFolder(const char* path);
// Whether path itself (not what it leads to) is a symbolic link (on Windows, any reparse
// point: a link or a junction).
bool IsSymbolicLink(const char* path);
// The identifier of the running process.
int64_t CurrentProcessId();

// The system's short form of path, for a library that opens files by an 8-bit name in its own
// way: on Windows the 8.3 names where the volume keeps them, in the \\?\ form when the path is
// too long for the classic limit; elsewhere the path itself.
std::string ShortPathName(const char* path);
// The system's folder for temporary files: $TMPDIR when it is set, otherwise /tmp.
std::string TemporaryFolder();

// The process's current folder; empty on failure.
std::string CurrentFolder();
bool ChangeFolder(const char* path);

}  // namespace platform
