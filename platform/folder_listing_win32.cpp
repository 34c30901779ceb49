/*
 * Lists a folder known only by its path, holding no system handle between calls. Opening checks
 * that the path leads to a folder and then stores it; each listing runs a new search over that
 * path. Closing clears only the open flag, and the stored path stays.
 */
#include "platform/directory.h"
#include "platform/file.h"
#include "platform/folder_listing.h"
#include "platform/system_error.h"

namespace platform {

// Windows opens folders by their paths (the long form past the old limit is the directory
// search's own), so a listing keeps the path it stands for.
struct FolderListing::State {
  std::string path;
  bool open = false;
};

namespace {

bool IsFolderPath(const std::string& path, std::string& error) {
  uint32_t attributes = 0;
  if (!GetAttributes(path.c_str(), &attributes)) {
    error = ErrorText(LastSystemError());
    return false;
  }
  // The attribute query succeeded for this non-folder, so the last error is set here to give the
  // message its text.
  if ((attributes & kAttributeFolder) == 0) {
    SetLastSystemError(ErrorKind::kPathNotFound);
    error = ErrorText(LastSystemError());
    return false;
  }
  return true;
}

}  // namespace

FolderListing::FolderListing() : state_(std::make_unique<State>()) {}

FolderListing::~FolderListing() = default;

bool FolderListing::open(const std::string& path, std::string& error) {
  close();
  if (!IsFolderPath(path, error)) return false;
  state_->path = path;
  state_->open = true;
  return true;
}

bool FolderListing::openIn(const FolderListing& parent, const std::string& name,
                           std::string& error) {
  close();
  // close() leaves the path in place, so parent may be this same object.
  std::string path = parent.state_->path;
  if (name == "..") {
    // Drops the last part: "a\b" becomes "a", and a lone "a" becomes ".".
    const size_t cut = path.find_last_of("\\/");
    path = cut == std::string::npos ? "." : path.substr(0, cut);
  } else {
    if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
    path += name;
  }
  if (!IsFolderPath(path, error)) return false;
  state_->path = path;
  state_->open = true;
  return true;
}

void FolderListing::close() {
  state_->open = false;
}

bool FolderListing::isOpen() const {
  return state_->open;
}

bool FolderListing::list(std::vector<FolderItem>& items, std::string& error) const {
  items.clear();
  DirectorySearch search;
  search.setNamesOnly(true);
  std::string pattern = state_->path;
  // Without the separator, "a" would give "a*" and match its siblings, not its contents.
  if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
  DirectoryEntry entry;
  for (bool found = search.first((pattern + "*").c_str(), &entry); found; found = search.next(&entry)) {
    if (entry.name == "." || entry.name == "..") continue;
    items.push_back({entry.name, (entry.attributes & kAttributeFolder) != 0,
                     (entry.attributes & kAttributeLink) != 0});
  }
  // The loop ends alike after the last entry and on a failure; the last error tells them apart.
  const ErrorKind kind = ClassifyError(LastSystemError());
  if (kind != ErrorKind::kFileNotFound && kind != ErrorKind::kNone) {
    error = ErrorText(LastSystemError());
    return false;
  }
  return true;
}

std::string FolderListing::identity() const {
  return isOpen() ? state_->path : std::string();
}

}  // namespace platform
