// The files korven-analyze takes from its arguments: a file as given, a folder walked with its
// subfolders for names ending in ".mp3" in any letter case, each folder's entries in sorted
// order (a subfolder's files at the subfolder's place). The walk is lazy and opens each folder
// relative to the one above it, holding one folder open (and the folders a link led from), so
// depth costs neither a whole path nor a descriptor per level. A folder that cannot be read,
// a link that leads back to a folder above it and a walk deeper than kMaxDepth are entries of
// their own, with the reason.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/folder_listing.h"

class LibraryWalk {
 public:
  static constexpr size_t kMaxDepth = 4096;

  explicit LibraryWalk(std::vector<std::string> arguments);
  ~LibraryWalk();

  // The next path (bytes, as the system takes them, names joined with the system's
  // separator); error is empty for a file, or tells why the folder at path cannot be walked.
  // False when there is none left.
  bool next(std::string& path, std::string& error);

 private:
  struct Level {
    std::string path;
    std::vector<platform::FolderItem> items;  // sorted
    size_t next = 0;
    // The folder itself while a subfolder reached through a link is walked (".." from there
    // leads elsewhere); closed otherwise.
    std::unique_ptr<platform::FolderListing> kept;
  };
  // Enters the folder at path (name in the current folder, or an argument when there is
  // none); false with error set when it cannot be.
  bool enter(const std::string& path, const std::string& name, bool link, std::string& error);
  // Leaves the innermost folder for the one above it; false with error set when that one
  // cannot be opened again.
  bool leave(std::string& error);

  std::vector<std::string> arguments_;
  size_t argument_ = 0;
  std::vector<Level> levels_;          // the folders being walked, innermost last
  std::unique_ptr<platform::FolderListing> current_;  // the innermost folder, open
  std::vector<std::string> identities_;  // of the folders being walked, for links back up
};

// True when the path names a folder (links followed).
bool IsFolder(const std::string& path);
