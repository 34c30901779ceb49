// A folder opened to list its entries and to open its subfolders. On Linux a subfolder is
// opened relative to its parent (openat), so a walk of any depth needs neither the whole path
// of the folder nor more than the few folders it holds open; on Windows by its path.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct FolderItem {
  std::string name;     // UTF-8 where the system's names are
  bool folder = false;  // a folder, or a link to one
  bool link = false;    // a symbolic link (or junction)
};

class FolderListing {
 public:
  FolderListing();
  ~FolderListing();
  FolderListing(const FolderListing&) = delete;
  FolderListing& operator=(const FolderListing&) = delete;

  // Opens the folder at path; false, with the system's text in error, when it cannot be.
  bool open(const std::string& path, std::string& error);
  // Opens parent's entry name (a link followed), or with ".." the folder above parent.
  bool openIn(const FolderListing& parent, const std::string& name, std::string& error);
  void close();
  bool isOpen() const;

  // Every entry but "." and "..", in the order the system gives them; false, with the
  // system's text in error, when the folder cannot be read.
  bool list(std::vector<FolderItem>& items, std::string& error) const;
  // What tells this folder from every other one (links resolved): its device and node on
  // Linux, its path on Windows. Empty when closed.
  std::string identity() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
