// The stop request on Windows: Ctrl+C, Ctrl+Break and the closing of the console window, the
// session or the system reach the console's control handler, which runs on a thread of its
// own; a second Ctrl+C or Ctrl+Break ends the process at once.
#include <windows.h>

#include "platform/console.h"
#include "platform/partial_output.h"
#include "platform/stop_request.h"

namespace platform {

namespace {

// The code a process ended by Ctrl+C gets.
constexpr UINT kControlCExit = 0xC000013A;
// How long the handler of a closing console waits for the program to end cleanly; the system
// ends the process some seconds after the handler returns.
constexpr DWORD kCloseWait = 4000;

BOOL WINAPI OnControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      if (RequestFirstStop()) return TRUE;
      // A second request: the program did not stop in time.
      RemovePartialOutputFilesAtEnd();
      RestoreConsoleMode();
      ExitProcess(kControlCExit);
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      RequestStop();
      Sleep(kCloseWait);
      RemovePartialOutputFilesAtEnd();
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

bool InstallStopSignals() {
  return SetConsoleCtrlHandler(OnControl, TRUE) != 0;
}

}  // namespace platform
