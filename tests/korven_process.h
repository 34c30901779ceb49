// Runs the real korven executable for end-to-end tests: with pipes for standard input and
// output, or on a pseudo-terminal so that it sees a console. On Windows only with pipes, and
// without signals: a test that needs a terminal or a signal skips itself there.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

struct KorvenResult {
  int exitCode = -1;  // 0..255 as the shell sees it, or -1 when the process did not exit
  std::string out;    // everything written to standard output (the terminal, in pty mode)
  std::string err;    // standard error (empty in pty mode)
};

class KorvenProcess {
 public:
  // kJob: on a terminal as a shell with job control runs a foreground job: in a process group
  // of its own under a parent of the same session, so that Ctrl+Z really stops it.
  // kTerminalIntoPipe: standard input (and error) on a terminal, standard output into a pipe,
  // as in `korven ... | less`.
  enum class Mode { kPipes, kTerminal, kJob, kTerminalIntoPipe };

  // Starts korven with args in the folder cwd (empty: the test's own folder); program replaces
  // the built korven.
  KorvenProcess(const std::vector<std::string>& args, Mode mode,
                const std::filesystem::path& cwd = {}, const std::string& program = "");
  ~KorvenProcess();
  KorvenProcess(const KorvenProcess&) = delete;
  KorvenProcess& operator=(const KorvenProcess&) = delete;

  // Writes bytes to the program's standard input (the terminal, in pty mode).
  void Write(const std::string& bytes);
  // Closes standard input (pipe mode only).
  void CloseInput();
  // Closes the reading end of standard output, as `korven ... | head -c 30` does once head has
  // what it wants (pipe mode only).
  void CloseOutput();
  // Reads output until it contains text; false on end of output or after timeoutMs.
  bool WaitForOutput(const std::string& text, int timeoutMs = 30000);
  void Signal(int sig);
  // Terminal modes: signals the terminal's foreground process group (the program, in job
  // mode), as keys such as Ctrl+Z do.
  void SignalForeground(int sig);
  // Terminal modes: waits until the foreground process group has stopped (true) or timeoutMs
  // passed.
  bool WaitStopped(int timeoutMs = 10000);
  // Terminal modes: whether the terminal is in its own canonical (line-by-line) mode, not in
  // the program's key mode. (Its own mode has no echo, so that the output stays exact.)
  bool LineMode() const;
  // Reads the rest of the output and waits for the exit (killing the program after timeoutMs).
  KorvenResult Finish(int timeoutMs = 60000);

  const std::string& output() const { return result_.out; }

 private:
  // Reads what is available within timeoutMs; false once every output is at its end.
  bool Pump(int timeoutMs);

  Mode mode_;
#if defined(_WIN32)
  // Windows: pipe mode only; the process and pipe handles.
  void* process_ = nullptr;
  void* in_ = nullptr;
  void* out_ = nullptr;
  void* err_ = nullptr;
#else
  pid_t pid_ = -1;
  int in_ = -1;   // write end of standard input, or the pty master
  int out_ = -1;  // read end of standard output, or the pty master
  int err_ = -1;  // read end of standard error (pipe mode)
#endif
  KorvenResult result_;
};

// Runs korven to its end with the given standard input bytes (pipe mode).
KorvenResult RunKorven(const std::vector<std::string>& args, const std::string& input = "",
                       const std::filesystem::path& cwd = {});

#if !defined(_WIN32)
// Runs command (a program and its arguments) to its end in cwd through `/bin/sh -c` with
// shellPrefix ("umask 222; ", say) before its exec, standard input closed; as root without the
// capabilities that let root pass over file permissions, so that a test's read-only files and
// folders hold for it too.
KorvenResult RunMeetingPermissions(const std::vector<std::string>& command,
                                   const std::filesystem::path& cwd,
                                   const std::string& shellPrefix = "");
#endif
