// The signal handlers: stop requests, the forced end on a second one, and Ctrl+Z.
#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include "platform/console.h"
#include "platform/partial_output.h"
#include "platform/stop_request.h"

namespace platform {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

// Signals that a parent may have set to be ignored on purpose (nohup, a background job of a
// shell without job control), and that then stay ignored.
bool KeptIgnored(int signal) {
  return signal == SIGHUP || signal == SIGINT || signal == SIGQUIT || signal == SIGTSTP;
}

bool SetDefaultAction(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  return sigaction(signal, &action, nullptr) == 0;
}

void OnStopSignal(int signal) {
  // The interrupted code may be about to read errno, which the calls below may change.
  const int savedErrno = errno;
  // A closed output fails every later write as well, so it never counts as a second request.
  if (RequestFirstStop() || signal == SIGPIPE) {
    errno = savedErrno;
    return;
  }
  // A second signal: the program did not stop in time, so end it the signal's way, leaving
  // no partial output behind. The signal is blocked in its handler and arrives on return.
  RemovePartialOutputFilesAtEnd();
  RestoreConsoleMode();
  if (!SetDefaultAction(signal) || raise(signal) != 0) _exit(128 + signal);
  errno = savedErrno;
}

// Ctrl+Z: the terminal gets its own mode back, the process stops the default way, and when it
// is continued key mode returns.
void OnSuspend(int) {
  const int savedErrno = errno;
  RestoreConsoleMode();
  struct sigaction own;
  sigset_t suspend, previous;
  sigemptyset(&suspend);
  sigaddset(&suspend, SIGTSTP);
  if (sigaction(SIGTSTP, nullptr, &own) == 0 && SetDefaultAction(SIGTSTP)) {
    sigprocmask(SIG_UNBLOCK, &suspend, &previous);
    raise(SIGTSTP);  // stops here until SIGCONT
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    sigaction(SIGTSTP, &own, nullptr);
  }
  ResumeConsoleMode();
  errno = savedErrno;
}

// Installs handler for signal unless the process was started with it ignored and it is one
// that stays so. False when sigaction fails.
bool Install(int signal, void (*handler)(int)) {
  struct sigaction current;
  if (sigaction(signal, nullptr, &current) != 0) return false;
  if (current.sa_handler == SIG_IGN && KeptIgnored(signal)) return true;
  struct sigaction action {};
  action.sa_handler = handler;
  // One handler at a time: the stop signals and Ctrl+Z wait for each other.
  sigemptyset(&action.sa_mask);
  for (int stop : kStopSignals) sigaddset(&action.sa_mask, stop);
  sigaddset(&action.sa_mask, SIGTSTP);
  action.sa_flags = SA_RESTART;
  return sigaction(signal, &action, nullptr) == 0;
}

}  // namespace

bool InstallStopSignals() {
  for (int signal : kStopSignals) {
    if (!Install(signal, OnStopSignal)) return false;
  }
  return Install(SIGTSTP, OnSuspend);
}

}  // namespace platform
