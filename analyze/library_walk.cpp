/*
 * Turns arguments into a lazy sequence of paths: each call of next resumes a depth-first walk kept
 * on an explicit stack instead of in recursion. levels_, identities_ and current_ change together:
 * enter pushes a level with its identity and makes that folder current, leave pops both and gets
 * the folder above back. A failed enter leaves the stack as it was, so the walk goes on with the
 * next entry; a failed leave empties it, so the walk goes on with the next argument.
 */
#include "analyze/library_walk.h"

#include <algorithm>
#include <utility>

#include "platform/file.h"

namespace {

constexpr char kSeparator = platform::kPathSeparator;

bool HasMp3Suffix(const std::string& name) {
  // A name that is only ".mp3" is not taken: something must stand before the suffix.
  if (name.size() <= 4) return false;
  std::string suffix = name.substr(name.size() - 4);
  for (char& c : suffix) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return suffix == ".mp3";
}

// Names without regard to ASCII letter case first, then exactly.
bool SortedBefore(const platform::FolderItem& a, const platform::FolderItem& b) {
  const auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
  const bool less = std::lexicographical_compare(
      a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
      [&](char x, char y) { return fold(static_cast<unsigned char>(x)) < fold(static_cast<unsigned char>(y)); });
  const bool greater = std::lexicographical_compare(
      b.name.begin(), b.name.end(), a.name.begin(), a.name.end(),
      [&](char x, char y) { return fold(static_cast<unsigned char>(x)) < fold(static_cast<unsigned char>(y)); });
  // "A.mp3" and "a.mp3" are equal when folded, so the exact comparison decides and puts "A.mp3"
  // first; without it their order would depend on the listing.
  return less || (!greater && a.name < b.name);
}

std::string Joined(const std::string& folder, const std::string& name) {
  if (!folder.empty() && (folder.back() == kSeparator || folder.back() == '/')) return folder + name;
  return folder + kSeparator + name;
}

// An argument as the system writes paths: on Windows with "\" for "/".
std::string SystemPath(std::string path) {
  if (kSeparator != '/') std::replace(path.begin(), path.end(), '/', kSeparator);
  return path;
}

}  // namespace

bool IsFolder(const std::string& path) {
  uint32_t attributes = 0;
  // A path whose attributes cannot be read counts as no folder, so next hands it out as a file.
  return platform::GetAttributes(path.c_str(), &attributes) &&
         (attributes & platform::kAttributeFolder) != 0;
}

LibraryWalk::LibraryWalk(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}

LibraryWalk::~LibraryWalk() = default;

bool LibraryWalk::next(std::string& path, std::string& error) {
  error.clear();
  for (;;) {
    if (levels_.empty()) {
      if (argument_ >= arguments_.size()) return false;
      const std::string argument = SystemPath(arguments_[argument_++]);
      if (!IsFolder(argument)) {
        path = argument;  // a file, or a name the analysis will report as missing
        return true;
      }
      std::string folder = argument;
      // "lib//" becomes "lib", but "/" stays, and so does "C:\", as "C:" alone would mean the
      // current folder of that drive.
      while (folder.size() > 1 && (folder.back() == kSeparator || folder.back() == '/') &&
             folder[folder.size() - 2] != ':') {
        folder.pop_back();
      }
      if (!enter(folder, folder, /*link=*/false, error)) {
        path = folder;
        return true;
      }
      continue;
    }
    Level& level = levels_.back();
    if (level.next >= level.items.size()) {
      // Copied before leave, which pops the level and on failure clears them all.
      const std::string above = levels_.size() > 1 ? levels_[levels_.size() - 2].path : "";
      if (!leave(error)) {
        path = above;
        return true;
      }
      continue;
    }
    // Advanced before the entry is tried, so a folder that fails is reported once and not tried
    // again. After a successful enter, level may dangle, as levels_ can grow.
    const platform::FolderItem& item = level.items[level.next++];
    const std::string child = Joined(level.path, item.name);
    if (item.folder) {
      if (!enter(child, item.name, item.link, error)) {
        path = child;
        return true;
      }
      continue;
    }
    if (HasMp3Suffix(item.name)) {
      path = child;
      return true;
    }
  }
}

bool LibraryWalk::enter(const std::string& path, const std::string& name, bool link,
                        std::string& error) {
  if (levels_.size() >= kMaxDepth) {
    error = "The folders are nested more than " + std::to_string(kMaxDepth) + " deep.";
    return false;
  }
  auto opened = std::make_unique<platform::FolderListing>();
  if (!(levels_.empty() ? opened->open(path, error) : opened->openIn(*current_, name, error))) {
    return false;
  }
  const std::string identity = opened->identity();
  // Only the folders on the way down to here are compared, so a folder linked from two places side
  // by side is walked twice.
  if (std::find(identities_.begin(), identities_.end(), identity) != identities_.end()) {
    error = "A link leads back to a folder above it.";
    return false;
  }
  Level level;
  level.path = path;
  if (!opened->list(level.items, error)) return false;
  std::sort(level.items.begin(), level.items.end(), SortedBefore);
  // ".." from a folder reached through a link leads elsewhere: the folder it was reached
  // from stays open instead.
  if (!levels_.empty() && link) levels_.back().kept = std::move(current_);
  // Without a link this lets go of the folder above; leave opens it again through "..".
  current_ = std::move(opened);
  levels_.push_back(std::move(level));
  identities_.push_back(identity);
  return true;
}

bool LibraryWalk::leave(std::string& error) {
  levels_.pop_back();
  identities_.pop_back();
  if (levels_.empty()) {
    current_.reset();
    return true;
  }
  if (levels_.back().kept != nullptr) {
    current_ = std::move(levels_.back().kept);
    return true;
  }
  auto up = std::make_unique<platform::FolderListing>();
  // current_ must still be the folder being left, as ".." is looked up in it. identities_.back()
  // is by now that of the folder above, so a folder moved elsewhere meanwhile is noticed.
  if (!up->openIn(*current_, "..", error) || up->identity() != identities_.back()) {
    if (error.empty()) error = "The folder was moved while it was walked.";
    levels_.clear();
    identities_.clear();
    current_.reset();
    return false;
  }
  current_ = std::move(up);
  return true;
}
