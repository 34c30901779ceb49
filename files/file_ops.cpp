/*
 * Implements the path-based file operations mostly by turning a 16-bit path into UTF-8 and handing
 * it to the platform layer, whose result decides what is returned. The existence probes and the
 * whole-file load go through DiskFile and its FileError codes instead, and the size comes from a
 * directory entry. Deleting relies on the attribute change, and creating folders relies on the
 * folder check and on itself. No state is kept here between calls.
 */
#include "files/file_ops.h"

#include "files/disk_file.h"
#include "files/file_error.h"
#include "files/file_finder.h"
#include "files/path.h"
#include "files/path_text.h"
#include "platform/environment.h"
#include "platform/file.h"
#include "platform/same_file.h"
#include "platform/system_error.h"

namespace {

// 2^31, one more than the largest int32_t: a size of 2147483647 still passes, and each size below
// the limit survives the casts in LoadFileW.
constexpr int64_t kLoadLimit = 2147483648LL;
// The expansion buffer holds 32,000 characters, of which the system is told 31,999.
constexpr int32_t kExpansionLimit = 31999;

// A file that is locked or refuses access is still there, so these two failures count as found;
// every other code counts as absent.
bool IsProbeSuccess(int32_t code) {
  return code == FileError::kSuccess || code == FileError::kLocked ||
         code == FileError::kAccessDenied;
}

constexpr uint32_t kProbeFlags = DiskFile::OpenExisting | DiskFile::NoRead | DiskFile::NoWrite |
                                 DiskFile::ShareRead | DiskFile::ShareWrite |
                                 DiskFile::CloseAfterOpen;

}  // namespace

bool RemoveFile(const String& path, uint32_t /*options*/) {
  if (path.CountW() == 0) {
    platform::SetLastSystemError(platform::ErrorKind::kInvalidParameter);
    return false;
  }
  // The empty path was refused above with an error set by hand, since no system call has run to
  // set one.
  const String bytes = PathUtf8(path);
  // A link goes as it is: clearing the read-only attribute would change the file it leads to.
  if (!platform::IsSymbolicLink(bytes.TextA())) ChangeAttributes(path, 0, kFileAttributeReadOnly);
  // The outcome of the attribute change is not looked at; this call alone decides the result.
  return platform::DeletePath(bytes.TextA());
}

bool ReplaceFileWith(const String& to, const String& from) {
  // The argument order turns round here: RenameOver takes the source first.
  return platform::RenameOver(PathUtf8(from).TextA(), PathUtf8(to).TextA());
}

bool FileExistsA(const char* path) {
  DiskFile file;
  return IsProbeSuccess(file.open(path, kProbeFlags));
}

bool FileExistsW(const String& path) {
  DiskFile file;
  return IsProbeSuccess(file.openW(path.TextW(), kProbeFlags));
}

bool IsRegularFileW(const String& path) {
  return platform::IsRegularFilePath(PathUtf8(path).TextA());
}

int64_t FileSizeOf(const String& path) {
  FileInfoW entry;
  if (!FileInfoOf(path, entry, /*utcTimes=*/true)) return -1;
  // An empty file gives 0, which callers must keep apart from the -1 for no entry.
  return static_cast<int64_t>(entry.size);
}

int32_t LoadFileW(const String& path, String& out) {
  out.Clear();
  DiskFile file;
  int32_t code =
      file.openW(path.TextW(), DiskFile::OpenExisting | DiskFile::NoWrite | DiskFile::ShareRead,
                 kFileFlagSequentialScan);
  if (code != FileError::kSuccess) return code;
  int64_t size = file.size64();
  if (size >= kLoadLimit) return FileError::kTooLarge;
  // An empty file succeeds with out still empty from the Clear above.
  if (size <= 0) return FileError::kSuccess;
  // The length must be set before reading, because read fills out.data directly. A buffer that
  // cannot be had is reported as too large.
  if (out.TrySetLength(static_cast<int32_t>(size)) == nullptr) return FileError::kTooLarge;
  if (!file.read(out.data, static_cast<int32_t>(size))) {
    out.Clear();
    return FileError::kReadIntoMemory;
  }
  return FileError::kSuccess;
}

platform::FileHandle OpenSharedForReading(const String& path) {
  platform::OpenRequest request;
  request.read = true;
  request.shareRead = true;
  request.shareWrite = true;
  return platform::OpenFileHandle(PathUtf8(path).TextA(), request);
}

bool IsReadOnly(const String& path) {
  uint32_t attributes = 0;
  // False also covers an empty path and one whose attributes cannot be read, so it does not prove
  // that the file can be written.
  if (path.CountW() == 0 || !platform::GetAttributes(PathUtf8(path).TextA(), &attributes))
    return false;
  return (attributes & platform::kAttributeReadOnly) != 0;
}

bool ChangeAttributes(const String& path, uint32_t bits, uint32_t mask) {
  uint32_t old = 0;
  String utf8 = PathUtf8(path);
  if (path.CountW() == 0 || !platform::GetAttributes(utf8.TextA(), &old)) return false;
  // Bits outside mask keep their old value: old 0x21 with bits 0 and mask 0x01 gives 0x20.
  uint32_t wanted = (old & ~mask) | (bits & mask);
  if (wanted == old) return true;
  // Only the read-only state can be changed on this system; other bits are left as they are.
  if (((wanted ^ old) & kFileAttributeReadOnly) == 0) return true;
  return platform::SetReadOnly(utf8.TextA(), (wanted & kFileAttributeReadOnly) != 0);
}

String CurrentFolder() {
  std::string folder = platform::CurrentFolder();
  return PathFromUtf8(folder.data(), static_cast<int32_t>(folder.size()));
}

String TemporaryFolder() {
  std::string folder = platform::TemporaryFolder();
  return PathFromUtf8(folder.data(), static_cast<int32_t>(folder.size()));
}

bool FolderExists(const String& path) {
  String trimmed = path;
  // The trimmed copy serves only to refuse blank paths; the lookup uses path as given.
  trimmed.TrimLeftW();
  uint32_t attributes = 0;
  if (trimmed.IsEmpty() || !platform::GetAttributes(PathUtf8(path).TextA(), &attributes))
    return false;
  return (attributes & platform::kAttributeFolder) != 0;
}

bool FileWriteTime(const String& path, int64_t& time) {
  return !path.IsEmpty() && platform::GetWriteTime(PathUtf8(path).TextA(), &time);
}

bool CreateFolders(const String& folder) {
  if (folder.IsEmpty() || FolderExists(folder)) return !folder.IsEmpty();
  // The folder above first; a root or a name without a folder has none to make.
  String trimmed = folder;
  // Without this, "/a/b/" would give "/a/b" as its parent instead of "/a".
  trimmed.RemoveLastCharW(SeparatorOf(kNativePathStyle));
  String parent = ParentFolder(trimmed);
  // The parent must be shorter, which guarantees that the recursion ends even where a root is its
  // own parent.
  if (!parent.IsEmpty() && parent.CountW() < trimmed.CountW() && !CreateFolders(parent))
    return false;
  // Another process may have made it meanwhile.
  return platform::CreateFolder(PathUtf8(folder).TextA()) || FolderExists(folder);
}

bool ExpandEnvironment(String& text) {
  String result;
  int32_t count = text.CountW();
  // This pointer stays valid because text is not modified until the loop is over.
  const char16_t* chars = text.TextW();
  for (int32_t i = 0; i < count;) {
    int32_t close = -1;
    if (chars[i] == u'%') {
      for (int32_t j = i + 1; j < count && close < 0; ++j)
        if (chars[j] == u'%') close = j;
    }
    if (close < 0) {
      result.AppendCharW(chars[i++]);
      continue;
    }
    // For "%HOME%" at i = 0, close is 5 and the name has 4 characters. "%%" gives an empty name
    // and takes the branch for unknown ones.
    String name(chars + i + 1, close - i - 1);
    std::string value;
    if (!name.IsEmpty() && platform::GetEnvironment(PathUtf8(name).TextA(), &value)) {
      result.AppendW(PathFromUtf8(value.data(), static_cast<int32_t>(value.size())));
      i = close + 1;
    } else {
      // Unknown: kept as written; its closing "%" may open the next reference.
      result.AppendW(chars + i, close - i);
      // With b unknown, "%b%HOME%" copies "%b" and goes on at index 2, where "%HOME%" is then
      // found.
      i = close;
    }
  }
  // The longest result accepted has 31,998 characters. Checking before the move keeps text intact
  // on failure.
  if (result.CountW() >= kExpansionLimit) return false;
  text.MoveFrom(result);
  return true;
}

bool IsSameFileW(const String& a, const String& b) {
  return platform::IsSameFile(PathUtf8(a).TextA(), PathUtf8(b).TextA());
}
