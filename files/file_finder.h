// FileInfoW and FileFinder: the entries of a folder that match a wildcard pattern.
#pragma once

#include <cstdint>

#include "core/string.h"
#include "platform/directory.h"

// Calendar fields of a file time; a time that was never set has month 0 and hour -1.
struct FileTimeFields {
  int32_t year = 0;
  int32_t month = 0;
  int32_t day = 0;
  int32_t hour = -1;
  int32_t minute = 0;
  int32_t second = 0;
};

// One directory entry.
struct FileInfoW {
  uint32_t attributes = 0;  // kFileAttributeFolder (0x10) marks a folder
  uint64_t size = 0;
  String name;       // 16-bit
  String shortName;  // the system's alternate short name; empty on this system
  FileTimeFields lastAccess;
  FileTimeFields lastWrite;
  FileTimeFields created;
  bool matched = true;  // false: a folder given only because every folder was asked for

  bool isFolder() const { return (attributes & 0x10) != 0; }
};

// What a per-entry callback decides for an entry.
enum class FindDecision { kTake, kSkip, kStop };
using FindCallback = FindDecision (*)(const FileInfoW& entry, void* context);

// Enumerates the entries matching a pattern such as "/music/*.wav": "*" and "?" match without
// regard to letter case, entries come sorted by name. Names that a file specification cannot
// hold (with / " < > | * ? or ;) and "." and ".." are passed over.
class FileFinder {
 public:
  explicit FileFinder(bool utcTimes = true) : utcTimes_(utcTimes) {}

  // Starts an enumeration (closing any earlier one) and fills entry with the first match.
  bool findFirst(const String& pattern, FileInfoW& entry);
  // The next match; false at the end (the enumeration is then closed) or after a stop.
  bool findNext(FileInfoW& entry);
  void close() { search_.close(); }

  // The folder part of the pattern given to findFirst, as 16-bit and 8-bit text.
  const String& folderW() const { return folderW_; }
  const String& folderA() const { return folderA_; }
  void setUtcTimes(bool utcTimes) { utcTimes_ = utcTimes; }
  // Entries with only their name and folder attribute, where the system can tell that much
  // without reading each entry's details (see platform::DirectorySearch).
  void setNamesOnly(bool namesOnly) { search_.setNamesOnly(namesOnly); }
  // Every folder besides the matches, marked as not matched (see platform::DirectorySearch).
  void setWithFolders(bool withFolders) { search_.setWithFolders(withFolders); }
  // A callback asked about every entry; none takes them all.
  void setCallback(FindCallback callback, void* context) {
    callback_ = callback;
    context_ = context;
  }

 private:
  bool deliver(bool found, platform::DirectoryEntry& raw, FileInfoW& entry);

  platform::DirectorySearch search_;
  String folderW_;
  String folderA_;
  bool utcTimes_;
  bool aborted_ = false;
  FindCallback callback_ = nullptr;
  void* context_ = nullptr;
};

// The first entry found for path.
bool FileInfoOf(const String& path, FileInfoW& entry, bool utcTimes);
