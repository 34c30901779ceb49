// The stop request on Windows: Ctrl+C, Ctrl+Break and the closing of the console window, the
// session or the system reach the console's control handler, which runs on a thread of its
// own; a second Ctrl+C or Ctrl+Break ends the process at once.
#include <windows.h>

#include <atomic>

#include "platform/console.h"
#include "platform/process.h"
#include "platform/stop_request.h"

namespace {

std::atomic<int> stopRequested{0};

// The code a process ended by Ctrl+C gets.
constexpr UINT kControlCExit = 0xC000013A;
// How long the handler of a closing console waits for the program to end cleanly; the system
// ends the process some seconds after the handler returns.
constexpr DWORD kCloseWait = 4000;

BOOL WINAPI OnControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      if (stopRequested.exchange(1) == 0) return TRUE;
      // A second request: the program did not stop in time.
      RemovePartialOutputFilesAtEnd();
      RestoreConsoleMode();
      ExitProcess(kControlCExit);
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      stopRequested = 1;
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

bool StopRequested() {
  return stopRequested != 0;
}

void RequestStop() {
  stopRequested = 1;
}

void ClearStopRequest() {
  stopRequested = 0;
}
