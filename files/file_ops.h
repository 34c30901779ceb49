// Operations on whole files and folders by path. 16-bit paths unless the name ends in A (8-bit
// paths, "|" first for UTF-8). Failures leave the system's last error as the failing call set it.
#pragma once

#include <cstdint>

#include "core/string.h"
#include "platform/file.h"

// Deletes a file, clearing its read-only state first. Only options 0 exist. An empty path fails
// with the last error set to invalid parameter.
bool RemoveFile(const String& path, uint32_t options = 0);
// Puts the file from in the place of the file to in one step (replacing one that exists there,
// whose read-only state it takes over); both in the same folder.
bool ReplaceFileWith(const String& to, const String& from);
// True when the file exists, also when it is locked by another opener or may not be opened.
bool FileExistsA(const char* path);
bool FileExistsW(const String& path);
// True when the 16-bit paths a and b name the same existing file, whether through the same
// text, links or different spellings of one folder; false when either cannot be examined.
bool IsSameFileW(const String& a, const String& b);
// True when path names a regular file (not a device, a pipe or a folder).
bool IsRegularFileW(const String& path);
// The size of the file from its directory entry, without opening it; -1 when there is none.
int64_t FileSizeOf(const String& path);
// Reads the whole file into out; a FileError code (out emptied on failure and for an empty
// file). Files of 2 GiB and more give the too-large code.
int32_t LoadFileW(const String& path, String& out);
// Opens an existing file for reading while others may go on reading and writing it; kNoFile
// when it cannot be opened. The caller closes the handle.
platform::FileHandle OpenSharedForReading(const String& path);
// The read-only attribute: true when nobody may write the file.
bool IsReadOnly(const String& path);
// Sets the attribute bits inside mask to those of bits; only the read-only bit can change here.
bool ChangeAttributes(const String& path, uint32_t bits, uint32_t mask);

// The time of the file's last change, in nanoseconds since 1970 (comparable between files);
// false when there is no such file.
bool FileWriteTime(const String& path, int64_t& time);
// Creates folder and every missing folder above it; true when folder exists afterwards.
bool CreateFolders(const String& folder);

// The process's current folder.
String CurrentFolder();
// The system's folder for temporary files.
String TemporaryFolder();
// True when path names an existing folder (also one that may not be entered).
bool FolderExists(const String& path);
// Replaces %NAME% references with the environment's values; unknown names stay as written.
// False, text unchanged, when the result would pass 31,999 characters.
bool ExpandEnvironment(String& text);
