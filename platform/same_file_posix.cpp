/*
 * Compares device and inode together, as inode numbers are unique only within a device; stat
 * follows symbolic links.
 */
#include "platform/same_file.h"

#include <sys/stat.h>

namespace platform {

bool IsSameFile(const char* a, const char* b) {
  struct stat first, second;
  if (!a || !b || stat(a, &first) != 0 || stat(b, &second) != 0) return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace platform
