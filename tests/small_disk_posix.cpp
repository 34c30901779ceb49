/*
 * Mounts a tmpfs limited to the requested bytes and remembers whether that worked, so that the
 * destructor unmounts only its own mount.
 */
#include "tests/small_disk.h"

#include <sys/mount.h>

SmallDisk::SmallDisk(const std::string& folder, size_t bytes) : folder_(folder) {
  std::string options = "size=" + std::to_string(bytes);
  mounted_ = mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
  if (mounted_) umount(folder_.c_str());
}

bool SmallDisk::MakeReadOnly() const {
  return mount("tmpfs", folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}
