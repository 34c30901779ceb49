/*
 * Holds a folder by its descriptor, so that subfolders and entry types are looked up relative to
 * it and not by full path. Both ways of opening drop the folder held before, then record
 * descriptor, device and node together in the shared state. Listing and opening subfolders need
 * that descriptor open.
 */
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/folder_listing.h"
#include "platform/system_error.h"

namespace platform {

struct FolderListing::State {
  int fd = -1;
  dev_t device = 0;
  ino_t node = 0;
};

namespace {

// Takes ownership of fd: it is stored in out or closed here. On failure the outputs stay
// untouched, so a listing closed beforehand remains closed.
bool Opened(int fd, int& out, dev_t& device, ino_t& node, std::string& error) {
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0) {
    // The text is made before close, which may change errno.
    error = ErrorText(errno);
    if (fd >= 0) ::close(fd);
    return false;
  }
  out = fd;
  device = info.st_dev;
  node = info.st_ino;
  return true;
}

int OpenFolderAt(int parent, const char* name) {
  int fd;
  do {
    fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

FolderListing::FolderListing() : state_(std::make_unique<State>()) {}

FolderListing::~FolderListing() {
  close();
}

bool FolderListing::open(const std::string& path, std::string& error) {
  close();
  return Opened(OpenFolderAt(AT_FDCWD, path.c_str()), state_->fd, state_->device, state_->node, error);
}

bool FolderListing::openIn(const FolderListing& parent, const std::string& name,
                           std::string& error) {
  // Runs before parent is read, so parent must be a different listing.
  close();
  return Opened(OpenFolderAt(parent.state_->fd, name.c_str()), state_->fd, state_->device,
                state_->node, error);
}

void FolderListing::close() {
  if (state_->fd >= 0) ::close(state_->fd);
  state_->fd = -1;
}

bool FolderListing::isOpen() const {
  return state_->fd >= 0;
}

bool FolderListing::list(std::vector<FolderItem>& items, std::string& error) const {
  items.clear();
  // The listing reads through a descriptor of its own: closing it leaves this one open.
  const int fd = dup(state_->fd);
  DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
  if (dir == nullptr) {
    error = ErrorText(errno);
    if (fd >= 0) ::close(fd);
    return false;
  }
  errno = 0;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    FolderItem item;
    item.name = name;
    item.link = entry->d_type == DT_LNK;
    item.folder = entry->d_type == DT_DIR;
    // A link's own type doesn't tell what it leads to, and some file systems give no type; fstatat
    // follows links, so a dangling one counts as no folder.
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      struct stat info;
      item.folder = fstatat(state_->fd, name.c_str(), &info, 0) == 0 && S_ISDIR(info.st_mode);
      if (entry->d_type == DT_UNKNOWN && fstatat(state_->fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        item.link = S_ISLNK(info.st_mode);
      }
    }
    items.push_back(std::move(item));
    // readdir returns null both at the end and on failure; only errno tells them apart, and
    // fstatat may have set it.
    errno = 0;
  }
  const int failure = errno;
  closedir(dir);
  if (failure != 0) {
    error = ErrorText(failure);
    return false;
  }
  return true;
}

std::string FolderListing::identity() const {
  // Device and node keep their old values after close. Device 5, node 12 gives "5:12".
  if (!isOpen()) return {};
  return std::to_string(static_cast<uint64_t>(state_->device)) + ":" +
         std::to_string(static_cast<uint64_t>(state_->node));
}

}  // namespace platform
