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

namespace platform {
namespace {

// Code points of UTF-8 text; a byte that starts no valid sequence stands for itself.
std::u32string DecodeUtf8(const std::string& text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    unsigned char lead = text[i];
    int extra = (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : 0;
    char32_t value = extra == 1 ? lead & 0x1F : extra == 2 ? lead & 0x0F : lead & 0x07;
    bool valid = extra > 0 && i + extra < text.size();
    for (int k = 1; valid && k <= extra; ++k) {
      unsigned char next = text[i + k];
      valid = (next & 0xC0) == 0x80;
      value = (value << 6) | (next & 0x3F);
    }
    if (!valid) {
      out.push_back(lead);
      ++i;
    } else {
      out.push_back(value);
      i += extra + 1;
    }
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

std::u32string Folded(const std::string& text) {
  std::u32string out = DecodeUtf8(text);
  for (char32_t& c : out) c = FoldCase(c);
  return out;
}

bool MatchFolded(const std::u32string& name, const std::u32string& pattern) {
  size_t n = 0, p = 0, starP = std::u32string::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == U'*') {
      starP = p++;
      starN = n;
    } else if (starP != std::u32string::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == U'*') ++p;
  return p == pattern.size();
}

bool MatchPattern(const std::u32string& name, const std::u32string& pattern) {
  if (MatchFolded(name, pattern)) return true;
  size_t size = pattern.size();
  // "x.*" also names "x", and "*." the names without an extension.
  if (size >= 2 && pattern.compare(size - 2, 2, U".*") == 0)
    return MatchFolded(name, pattern.substr(0, size - 2));
  if (size >= 1 && pattern.back() == U'.' && name.find(U'.') == std::u32string::npos)
    return MatchFolded(name, pattern.substr(0, size - 1));
  return false;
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

bool HasWildcard(const std::string& text) {
  return text.find_first_of("*?") != std::string::npos;
}

struct SortKey {
  std::u32string folded;
  std::string name;
  unsigned char type = DT_UNKNOWN;
  bool operator<(const SortKey& other) const {
    if (folded != other.folded) return folded < other.folded;
    return name < other.name;
  }
};

}  // namespace

struct DirectorySearch::State {
  int folder = -1;
  std::vector<std::string> names;
  std::vector<unsigned char> types;  // the listing's d_type of each name (DT_UNKNOWN: not read)
  size_t next = 0;
  ~State() {
    if (folder >= 0) ::close(folder);
  }
};

bool SplitTime(int64_t seconds, bool utc, TimeFields* fields) {
  time_t moment = static_cast<time_t>(seconds);
  struct tm parts;
  if ((utc ? gmtime_r(&moment, &parts) : localtime_r(&moment, &parts)) == nullptr) return false;
  *fields = TimeFields{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                       parts.tm_hour,        parts.tm_min,     parts.tm_sec};
  return true;
}

bool MatchesWildcard(const std::string& name, const std::string& pattern) {
  return MatchPattern(Folded(name), Folded(pattern));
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
  state->folder = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (state->folder < 0) return false;
  struct stat exact;
  if (!HasWildcard(namePattern) && fstatat(state->folder, namePattern.c_str(), &exact, 0) == 0) {
    // A plain name that exists is that one entry; no scan of the folder is needed.
    state->names.push_back(namePattern);
    state->types.push_back(DT_UNKNOWN);
  } else {
    int listing = dup(state->folder);
    DIR* dir = listing < 0 ? nullptr : fdopendir(listing);
    if (dir == nullptr) {
      if (listing >= 0) ::close(listing);
      return false;
    }
    std::u32string folded = Folded(namePattern);
    std::vector<SortKey> found;
    while (dirent* item = readdir(dir)) {
      std::string name = item->d_name;
      std::u32string key = Folded(name);
      if (MatchPattern(key, folded))
        found.push_back(SortKey{std::move(key), std::move(name), item->d_type});
    }
    closedir(dir);
    std::sort(found.begin(), found.end());
    for (SortKey& key : found) {
      state->names.push_back(std::move(key.name));
      state->types.push_back(key.type);
    }
  }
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
    if (namesOnly_ && (type == DT_REG || type == DT_DIR)) {
      *entry = DirectoryEntry();
      entry->name = state_->names[at];
      entry->attributes = type == DT_DIR ? kAttributeFolder : kAttributeNormal;
      return true;
    }
    if (Describe(state_->folder, state_->names[at], entry)) {
      if (type == DT_LNK) entry->attributes |= kAttributeLink;
      return true;
    }
  }
  close();
  errno = ENOENT;
  return false;
}

}  // namespace platform
