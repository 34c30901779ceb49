/*
 * Hands out the 16-bit command line Windows keeps for the process.
 */
#include <windows.h>

#include "platform/process_arguments.h"

namespace platform {

const char16_t* SystemCommandLine() {
  return reinterpret_cast<const char16_t*>(GetCommandLineW());
}

}  // namespace platform
