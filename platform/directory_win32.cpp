/*
 * Lists a Windows folder in full, then hands its entries out one at a time. first() reads the
 * folder, keeps the entries that match, sorts them into a State and takes the opening one through
 * next(). next() moves entries out in order and drops the State once none remain, so isOpen()
 * turns false at the end of a listing. SplitTime stands apart from this and breaks Unix seconds
 * into calendar fields.
 */
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/directory.h"
#include "platform/file.h"
#include "platform/file_time_win32.h"
#include "platform/stop_request.h"
#include "platform/wide_text_win32.h"
#include "platform/wildcard_match.h"

namespace platform {
namespace {

// A zero FILETIME means the file system recorded no such time, and yields a default FileTime.
// Other values drop the fraction of a second: 25,000,000 steps after the Unix epoch become 2.
FileTime TimeOf(const FILETIME& time) {
  const int64_t steps = StepsOf(time);
  if (steps == 0) return FileTime{};
  return FileTime{(steps - kUnixEpochSteps) / 10000000, true};
}

DirectoryEntry EntryOf(const WIN32_FIND_DATAW& data) {
  DirectoryEntry entry;
  entry.name = NarrowText(data.cFileName, wcslen(data.cFileName));
  const DWORD found = data.dwFileAttributes;
  if (found & FILE_ATTRIBUTE_DIRECTORY)
    entry.attributes = kAttributeFolder;
  else if (found & FILE_ATTRIBUTE_READONLY)
    entry.attributes = kAttributeReadOnly;
  else
    entry.attributes = kAttributeNormal;
  // Added to the bits chosen above, so a junction to a folder carries both the folder and the link
  // bit.
  if (found & FILE_ATTRIBUTE_REPARSE_POINT) entry.attributes |= kAttributeLink;
  // The high half is widened before the shift because a 32-bit value cannot be shifted by 32: high
  // 1 and low 5 give 4294967301.
  entry.size = (found & FILE_ATTRIBUTE_DIRECTORY)
                   ? 0
                   : (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  entry.lastAccess = TimeOf(data.ftLastAccessTime);
  entry.lastWrite = TimeOf(data.ftLastWriteTime);
  entry.created = TimeOf(data.ftCreationTime);
  return entry;
}

// An entry with its 16-bit name, for sorting.
struct Found {
  std::wstring name;
  DirectoryEntry entry;
};

// Names sorted without regard to case first, then exactly, as an NTFS folder lists them.
bool Before(const Found& a, const Found& b) {
  const std::wstring& x = a.name;
  const std::wstring& y = b.name;
  const int folded = CompareStringOrdinal(x.c_str(), static_cast<int>(x.size()), y.c_str(),
                                          static_cast<int>(y.size()), TRUE);
  if (folded != CSTR_EQUAL) return folded == CSTR_LESS_THAN;
  // Reached when names differ in case at most, which a case-sensitive folder allows; it gives "A"
  // and "a" a fixed order.
  return x < y;
}

// Upper-case form of a name, for matching without regard to case.
std::wstring Upper(const std::string& text) {
  std::wstring wide = WideText(text.c_str());
  if (!wide.empty()) CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
  return wide;
}

}  // namespace

struct DirectorySearch::State {
  std::vector<DirectoryEntry> entries;
  // Index of the entry to hand out next; those before it have been moved from.
  size_t next = 0;
};

bool SplitTime(int64_t seconds, bool utc, TimeFields* fields) {
  const int64_t steps = seconds * 10000000 + kUnixEpochSteps;
  // FILETIME counts from 1601, so earlier times cannot be expressed.
  if (seconds < -11644473600LL || steps < 0) return false;
  FILETIME time{static_cast<DWORD>(steps), static_cast<DWORD>(steps >> 32)};
  SYSTEMTIME parts, local;
  if (!FileTimeToSystemTime(&time, &parts)) return false;
  // The null zone below means the system's current one. fields is written only once every
  // conversion has succeeded.
  if (!utc) {
    if (!SystemTimeToTzSpecificLocalTime(nullptr, &parts, &local)) return false;
    parts = local;
  }
  *fields =
      TimeFields{parts.wYear, parts.wMonth, parts.wDay, parts.wHour, parts.wMinute, parts.wSecond};
  return true;
}

bool MatchesWildcard(const std::string& name, const std::string& pattern) {
  return MatchPattern(Upper(name), Upper(pattern));
}

DirectorySearch::DirectorySearch() = default;
DirectorySearch::~DirectorySearch() = default;

void DirectorySearch::close() {
  state_.reset();
}

bool DirectorySearch::isOpen() const {
  return state_ != nullptr;
}

bool DirectorySearch::first(const char* pattern, DirectoryEntry* entry) {
  close();
  const std::string text(pattern);
  const size_t slash = text.find_last_of("\\/:");
  const std::string namePattern = slash == std::string::npos ? text : text.substr(slash + 1);
  if (namePattern.empty()) {
    ::SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  // The whole folder is listed and matched here, by the long names alone (the system's own
  // matching also matches the short 8.3 names); so it is when every folder is asked for too.
  const bool wildcard = namePattern.find_first_of("*?") != std::string::npos;
  const bool listAll = wildcard || withFolders_;
  // "music\*.wav" is listed as "music\*" and matched against "*.wav". Without a separator, slash +
  // 1 wraps to 0, the prefix is empty and the current folder is listed.
  const std::wstring search =
      WidePath(listAll ? (text.substr(0, slash + 1) + "*").c_str() : pattern);
  WIN32_FIND_DATAW data;
  HANDLE find =
      FindFirstFileExW(search.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return false;
  std::vector<Found> found;
  do {
    if (StopRequested()) {  // a huge folder is not listed to its end when asked to stop
      FindClose(find);
      ::SetLastError(ERROR_REQUEST_ABORTED);
      return false;
    }
    DirectoryEntry listed = EntryOf(data);
    // Without listAll the system has already looked up the exact name. A folder kept just because
    // of withFolders_ stays in the list with matched false.
    listed.matched = !listAll || MatchesWildcard(listed.name, namePattern);
    const bool folder = (listed.attributes & kAttributeFolder) != 0;
    if (listed.matched || (withFolders_ && folder))
      found.push_back(Found{data.cFileName, std::move(listed)});
  } while (FindNextFileW(find, &data));
  FindClose(find);
  std::sort(found.begin(), found.end(), Before);
  auto state = std::make_unique<State>();
  for (Found& item : found) state->entries.push_back(std::move(item.entry));
  state_ = std::move(state);
  // state_ must be set by now, as next() reads from it. When nothing was kept, next() closes the
  // search again.
  if (next(entry)) return true;
  ::SetLastError(ERROR_FILE_NOT_FOUND);
  return false;
}

bool DirectorySearch::next(DirectoryEntry* entry) {
  if (state_ != nullptr && state_->next < state_->entries.size()) {
    *entry = std::move(state_->entries[state_->next++]);
    return true;
  }
  close();
  ::SetLastError(ERROR_FILE_NOT_FOUND);
  return false;
}

}  // namespace platform
