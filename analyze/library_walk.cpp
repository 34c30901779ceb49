#include "analyze/library_walk.h"

#include "platform/file.h"

namespace {

bool HasMp3Suffix(const std::string& name) {
  if (name.size() <= 4) return false;
  std::string suffix = name.substr(name.size() - 4);
  for (char& c : suffix) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return suffix == ".mp3";
}

}  // namespace

bool IsFolder(const std::string& path) {
  uint32_t attributes = 0;
  return platform::GetAttributes(path.c_str(), &attributes) &&
         (attributes & platform::kAttributeFolder) != 0;
}

LibraryWalk::LibraryWalk(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}

LibraryWalk::~LibraryWalk() = default;

bool LibraryWalk::next(std::string& path) {
  for (;;) {
    if (folders_.empty()) {
      if (argument_ >= arguments_.size()) return false;
      const std::string& argument = arguments_[argument_++];
      if (!IsFolder(argument)) {
        path = argument;  // a file, or a name the analysis will report as missing
        return true;
      }
      auto folder = std::make_unique<Folder>();
      folder->path = argument;
      while (folder->path.size() > 1 && folder->path.back() == '/') folder->path.pop_back();
      folders_.push_back(std::move(folder));
    }
    Folder& folder = *folders_.back();
    platform::DirectoryEntry entry;
    bool found;
    if (!folder.started) {
      folder.started = true;
      folder.search.setNamesOnly(true);
      const std::string prefix = folder.path == "/" ? "" : folder.path;
      found = folder.search.first((prefix + "/*").c_str(), &entry);
    } else {
      found = folder.search.next(&entry);
    }
    if (!found) {
      folders_.pop_back();
      continue;
    }
    if (entry.name == "." || entry.name == "..") continue;
    const std::string child = (folder.path == "/" ? "" : folder.path) + "/" + entry.name;
    if (entry.attributes & platform::kAttributeFolder) {
      // A linked folder is not entered: a link back up would make the walk endless.
      if (entry.attributes & platform::kAttributeLink) continue;
      auto sub = std::make_unique<Folder>();
      sub->path = child;
      folders_.push_back(std::move(sub));
      continue;
    }
    if (HasMp3Suffix(entry.name)) {
      path = child;
      return true;
    }
  }
}
