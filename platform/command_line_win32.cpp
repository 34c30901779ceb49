/*
 * Gives the process's UTF-16 command line uncopied; Windows keeps ownership of it.
 */
#include <windows.h>

#include "platform/process_arguments.h"

const char16_t* SystemCommandLine() {
  return reinterpret_cast<const char16_t*>(GetCommandLineW());
}
