// The files korven-analyze takes from its arguments: a file as given, a folder walked with its
// subfolders for names ending in ".mp3" in any letter case, each folder's entries in sorted
// order (a subfolder's files at the subfolder's place). The walk is lazy: only the folders on
// the way to the current one are held open.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/directory.h"

class LibraryWalk {
 public:
  explicit LibraryWalk(std::vector<std::string> arguments);
  ~LibraryWalk();

  // The next path (bytes, as the system takes them); false when there is none left.
  bool next(std::string& path);

 private:
  struct Folder {
    std::string path;
    platform::DirectorySearch search;
    bool started = false;
  };
  std::vector<std::string> arguments_;
  size_t argument_ = 0;
  std::vector<std::unique_ptr<Folder>> folders_;  // the open folders, innermost last
};

// True when the path names a folder (links followed).
bool IsFolder(const std::string& path);
