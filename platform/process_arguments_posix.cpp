#include "platform/process_arguments.h"

namespace platform {

// Linux passes arguments, never a command line.
const char16_t* SystemCommandLine() {
  return nullptr;
}

}  // namespace platform
