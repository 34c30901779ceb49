#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/directory.h"
#include "platform/file.h"
#include "platform/stop_request.h"
#include "platform/utf8.h"
#include "platform/wildcard_match.h"

namespace platform {
namespace {

// Code points of a UTF-8 name; a byte of an invalid sequence is its escape, which matches
// nothing but the same byte.
std::u32string DecodeName(const std::string& text) {
  std::u32string out;
  out.reserve(text.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t size = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < size;) {
    char32_t c;
    const int32_t length = DecodeUtf8(bytes + i, size - i, c);
    out.push_back(length > 0 ? c : EscapeByte(bytes[i]));
    i += length > 0 ? length : 1;
  }
  return out;
}

// Upper-case folding of ASCII and Latin-1 letters, as the core folds case.
char32_t FoldCase(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  if (c == 0xFF) return 0x178;
  return c;
}

// Appends a code point as UTF-8, an escape as its byte.
void AppendNameChar(char32_t c, std::string& out) {
  if (IsEscapedByte(c)) {
    out += static_cast<char>(EscapedByte(c));
    return;
  }
  char bytes[4];
  out.append(bytes, EncodeUtf8(c, bytes));
}

bool IsAscii(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// The case-folded form of a name as UTF-8: byte order of folded forms is code point order,
// and short ASCII names need no allocation.
std::string Folded(const std::string& text) {
  std::string out;
  if (IsAscii(text)) {
    out = text;
    for (char& c : out)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
  }
  for (char32_t c : DecodeName(text)) AppendNameChar(FoldCase(c), out);
  return out;
}

// Matches folded UTF-8 texts; "?" stands for one character, not one byte.
bool MatchKeys(const std::string& name, const std::string& pattern, bool patternAscii) {
  if (patternAscii && IsAscii(name)) return MatchPattern(name, pattern);
  return MatchPattern(DecodeName(name), DecodeName(pattern));
}

FileTime TimeOf(const statx_timestamp& stamp, bool set) {
  return FileTime{stamp.tv_sec, set};
}

bool Describe(int folder, const std::string& name, DirectoryEntry* entry) {
  struct statx info;
  if (statx(folder, name.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &info) !=
          0 &&
      statx(folder, name.c_str(), AT_STATX_SYNC_AS_STAT | AT_SYMLINK_NOFOLLOW,
            STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
    return false;
  entry->name = name;
  if (S_ISDIR(info.stx_mode))
    entry->attributes = kAttributeFolder;
  else if ((info.stx_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    entry->attributes = kAttributeReadOnly;
  else
    entry->attributes = kAttributeNormal;
  entry->size = S_ISDIR(info.stx_mode) ? 0 : info.stx_size;
  entry->lastAccess = TimeOf(info.stx_atime, info.stx_mask & STATX_ATIME);
  entry->lastWrite = TimeOf(info.stx_mtime, info.stx_mask & STATX_MTIME);
  entry->created = TimeOf(info.stx_btime, info.stx_mask & STATX_BTIME);
  return true;
}

// A pattern of wildcards and dots alone ("*", "*.*") always searches, whatever names exist.
bool OnlyWildcards(const std::string& text) {
  return text.find_first_not_of("*?.") == std::string::npos;
}

struct SortKey {
  std::string folded;
  std::string name;
  unsigned char type = DT_UNKNOWN;
  bool matched = true;
  bool operator<(const SortKey& other) const {
    if (folded != other.folded) return folded < other.folded;
    return name < other.name;
  }
};

// Calendar fields of a UTC moment (days to civil date after H. Hinnant's public algorithm),
// without the time-zone lock of the C library.
bool SplitUtc(int64_t seconds, TimeFields* fields) {
  int64_t days = seconds / 86400, rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  days += 719468;
  int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  int64_t dayOfEra = days - era * 146097;
  int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  int64_t day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
  int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  if (year < -9999 || year > 99999) return false;
  *fields = TimeFields{
      static_cast<int>(year),        static_cast<int>(month),          static_cast<int>(day),
      static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60)};
  return true;
}

// Whether a listed entry of this type may be a folder: a folder, or a link or an entry of
// unknown kind, whose details tell.
bool MayBeFolder(unsigned char type) {
  return type == DT_DIR || type == DT_LNK || type == DT_UNKNOWN;
}

}  // namespace

struct DirectorySearch::State {
  int folder = -1;
  DIR* listing = nullptr;  // when the folder was listed; owns folder then
  std::vector<std::string> names;
  std::vector<unsigned char> types;  // the listing's d_type of each name (DT_UNKNOWN: not read)
  std::vector<bool> matched;         // false: listed only as a possible folder
  size_t next = 0;
  ~State() {
    if (listing != nullptr)
      closedir(listing);
    else if (folder >= 0)
      ::close(folder);
  }
};

bool SplitTime(int64_t seconds, bool utc, TimeFields* fields) {
  if (utc) return SplitUtc(seconds, fields);
  time_t moment = static_cast<time_t>(seconds);
  struct tm parts;
  if ((utc ? gmtime_r(&moment, &parts) : localtime_r(&moment, &parts)) == nullptr) return false;
  *fields = TimeFields{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                       parts.tm_hour,        parts.tm_min,     parts.tm_sec};
  return true;
}

bool MatchesWildcard(const std::string& name, const std::string& pattern) {
  std::string key = Folded(pattern);
  return MatchKeys(Folded(name), key, IsAscii(key));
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
  std::string text(pattern);
  size_t slash = text.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : text.substr(0, slash);
  std::string namePattern = slash == std::string::npos ? text : text.substr(slash + 1);
  if (namePattern.empty()) {
    errno = ENOENT;
    return false;
  }
  auto state = std::make_unique<State>();
  // A name that exists is that one entry, also when it holds "*" or "?" (which a Linux name
  // may): no listing of the folder is needed, unless its folders are asked for too.
  const bool mayBeExact = !OnlyWildcards(namePattern);
  auto findExact = [&] {
    state->folder = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat info;
    if (state->folder < 0 || fstatat(state->folder, namePattern.c_str(), &info, 0) != 0)
      return false;
    state->names.push_back(namePattern);
    state->types.push_back(DT_UNKNOWN);
    state->matched.push_back(true);
    return true;
  };
  auto list = [&] {
    if (state->folder >= 0) ::close(state->folder);
    DIR* dir = opendir(folder.c_str());
    state->listing = dir;
    state->folder = dir != nullptr ? dirfd(dir) : -1;
    if (dir == nullptr) return false;
    std::string folded = Folded(namePattern);
    bool asciiPattern = IsAscii(folded);
    std::vector<SortKey> found;
    bool exact = false;  // an entry has exactly the pattern's name
    while (dirent* item = readdir(dir)) {
      if (StopRequested()) {  // a huge folder is not listed to its end when asked to stop
        errno = ECANCELED;
        return false;
      }
      std::string name = item->d_name;
      std::string key = Folded(name);
      bool matches = MatchKeys(key, folded, asciiPattern);
      // (As without folders: the exact name counts when it leads to an entry.)
      struct stat info;
      if (withFolders_ && mayBeExact && name == namePattern &&
          fstatat(state->folder, name.c_str(), &info, 0) == 0)
        exact = true;
      if (matches || (withFolders_ && MayBeFolder(item->d_type)))
        found.push_back(SortKey{std::move(key), std::move(name), item->d_type, matches});
    }
    std::sort(found.begin(), found.end());
    for (SortKey& key : found) {
      bool matched = exact ? key.name == namePattern : key.matched;
      if (!matched && !(withFolders_ && MayBeFolder(key.type))) continue;
      state->names.push_back(std::move(key.name));
      state->types.push_back(key.type);
      state->matched.push_back(matched);
    }
    return true;
  };
  if (!(mayBeExact && !withFolders_ && findExact()) && !list()) return false;
  state_ = std::move(state);
  if (next(entry)) return true;
  errno = ENOENT;
  return false;
}

bool DirectorySearch::next(DirectoryEntry* entry) {
  while (state_ != nullptr && state_->next < state_->names.size()) {
    // An entry removed since the listing is passed over.
    size_t at = state_->next++;
    unsigned char type = state_->types[at];
    bool matched = state_->matched[at];
    if (namesOnly_ && (type == DT_REG || type == DT_DIR)) {
      *entry = DirectoryEntry();
      entry->name = state_->names[at];
      entry->attributes = type == DT_DIR ? kAttributeFolder : kAttributeNormal;
      entry->matched = matched;
      return true;
    }
    if (Describe(state_->folder, state_->names[at], entry)) {
      // An entry listed only as a possible folder that is none is passed over.
      if (!matched && (entry->attributes & kAttributeFolder) == 0) continue;
      if (type == DT_LNK) entry->attributes |= kAttributeLink;
      entry->matched = matched;
      return true;
    }
  }
  close();
  errno = ENOENT;
  return false;
}

}  // namespace platform
