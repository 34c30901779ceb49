// The process environment.
#pragma once

#include <string>

namespace platform {

// Looks up the environment variable name (UTF-8); false when it is not set.
bool GetEnvironment(const std::string& name, std::string* value);

}  // namespace platform
