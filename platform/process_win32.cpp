#include <windows.h>

#include "platform/process_native.h"
#include "platform/wide_text_win32.h"

namespace platform {

void EndProcessAtOnce(int code) {
  // Ends the process without running exit handlers or the libraries' detach code.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
  ExitProcess(static_cast<UINT>(code));
}

// The console's control handler runs on a thread of its own, where the 16-bit name may be
// made as anywhere else.
void DeleteRegisteredFile(const char* path) {
  DeleteFileW(WidePath(path).c_str());
}

void PauseForWriters() {
  Sleep(50);
}

}  // namespace platform
