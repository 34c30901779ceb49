// The stop request: the process-wide flag that SIGINT, SIGTERM, SIGHUP, SIGQUIT and a closed
// standard output (SIGPIPE, or EPIPE on a console write) raise. Every phase of the program
// polls it and ends early and cleanly; a second signal ends the process at once.
#pragma once

namespace platform {

// Installs the signal handlers; called once by the program's entry. SIGINT, SIGTERM, SIGHUP,
// SIGQUIT and SIGPIPE set the stop request; a second SIGINT, SIGTERM, SIGHUP or SIGQUIT
// deletes the partial output file, restores the terminal and ends the process the signal's
// default way. SIGTSTP (Ctrl+Z) restores the terminal before the process stops and puts it
// back into key mode when it continues in the foreground. SIGHUP, SIGINT, SIGQUIT and SIGTSTP
// that the process was started with ignored (nohup, background jobs) stay ignored. False
// (last error set) when a handler could not be installed.
bool InstallStopSignals();

bool StopRequested();
// Sets the stop request, as a stop signal does.
void RequestStop();
// Sets the stop request; true when none was set before. Safe in a signal handler.
bool RequestFirstStop();
void ClearStopRequest();

}  // namespace platform
