/*
 * Reads a variable as 16-bit text into a buffer that grows until the value fits, then returns it
 * as UTF-8.
 */
#include <windows.h>

#include "platform/environment.h"
#include "platform/wide_text_win32.h"

namespace platform {

bool GetEnvironment(const std::string& name, std::string* value) {
  if (name.empty()) return false;
  const std::wstring wideName = WideText(name.c_str());
  std::wstring text(256, L'\0');
  for (;;) {
    ::SetLastError(ERROR_SUCCESS);
    const DWORD length =
        GetEnvironmentVariableW(wideName.c_str(), text.data(), static_cast<DWORD>(text.size()));
    // An empty value also gives length 0; the last error, cleared before the call, tells it from a
    // missing variable.
    if (length == 0 && ::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return false;
    if (length < text.size()) {
      text.resize(length);
      break;
    }
    text.resize(length);  // the size needed, terminator included
  }
  *value = NarrowText(text);
  return true;
}

}  // namespace platform
