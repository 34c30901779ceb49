// Directory search: the entries of one folder whose names match a pattern.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// A moment as seconds since 1970-01-01 UTC; `set` is false when the system keeps no such time.
struct FileTime {
  int64_t seconds = 0;
  bool set = false;
};

struct DirectoryEntry {
  std::string name;         // UTF-8
  uint32_t attributes = 0;  // bits of platform/file.h
  uint64_t size = 0;
  FileTime lastAccess;
  FileTime lastWrite;
  FileTime created;
  bool matched = true;  // false: a folder given only because every folder was asked for
};

// Calendar fields of a moment.
struct TimeFields {
  int year, month, day, hour, minute, second;
};
// Splits a moment into calendar fields, in UTC or in local time.
bool SplitTime(int64_t seconds, bool utc, TimeFields* fields);

// Enumerates the entries matching the last component of a pattern such as "/music/*.wav".
// "*" matches any run of characters and "?" one character, without regard to letter case;
// "x.*" also matches "x", and "*." matches names without a dot. A pattern that is the exact
// name of an existing entry gives that entry alone, wildcard characters and all, unless it is
// made of wildcards and dots alone ("*", "*.*"). Entries come sorted by name, without regard
// to case first, then exactly.
class DirectorySearch {
 public:
  DirectorySearch();
  ~DirectorySearch();
  DirectorySearch(const DirectorySearch&) = delete;
  DirectorySearch& operator=(const DirectorySearch&) = delete;

  // Starts a search and gives its first entry; false (last error set) when nothing matches or
  // the folder cannot be read.
  bool first(const char* pattern, DirectoryEntry* entry);
  // The next entry; false (last error: file not found) when there are no more.
  bool next(DirectoryEntry* entry);
  void close();
  bool isOpen() const;
  // With names only, an entry whose kind the folder listing tells (file or folder) is given
  // without asking the file system for its details: attributes folder or normal, size 0, no
  // times. Listings of large trees then cost one read of each folder.
  void setNamesOnly(bool namesOnly) { namesOnly_ = namesOnly; }
  // With folders, the search also gives every folder of the listing, whatever its name, marked
  // as not matched: a walk of a tree then reads each folder once, not once for the matching
  // names and again for the subfolders.
  void setWithFolders(bool withFolders) { withFolders_ = withFolders; }

 private:
  bool namesOnly_ = false;
  bool withFolders_ = false;
  struct State;
  std::unique_ptr<State> state_;
};

// True when name matches the wildcard pattern as the search matches it.
bool MatchesWildcard(const std::string& name, const std::string& pattern);

}  // namespace platform
