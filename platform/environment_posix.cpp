/*
 * Reads variables with getenv; one set to empty text counts as found.
 */
#include <stdlib.h>

#include "platform/environment.h"

namespace platform {

bool GetEnvironment(const std::string& name, std::string* value) {
  if (name.empty()) return false;
  const char* found = getenv(name.c_str());
  if (found == nullptr) return false;
  *value = found;
  return true;
}

}  // namespace platform
