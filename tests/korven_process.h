// Runs the real korven executable for end-to-end tests: with pipes for standard input and
// output, or on a pseudo-terminal so that it sees a console.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct KorvenResult {
  int exitCode = -1;  // 0..255 as the shell sees it, or -1 when the process did not exit
  std::string out;    // everything written to standard output (the terminal, in pty mode)
  std::string err;    // standard error (empty in pty mode)
};

class KorvenProcess {
 public:
  enum class Mode { kPipes, kTerminal };

  // Starts korven with args in the folder cwd (empty: the test's own folder); program replaces
  // the built korven.
  KorvenProcess(const std::vector<std::string>& args, Mode mode, const std::string& cwd = "",
                const std::string& program = "");
  ~KorvenProcess();
  KorvenProcess(const KorvenProcess&) = delete;
  KorvenProcess& operator=(const KorvenProcess&) = delete;

  // Writes bytes to the program's standard input (the terminal, in pty mode).
  void Write(const std::string& bytes);
  // Closes standard input (pipe mode only).
  void CloseInput();
  // Reads output until it contains text; false on end of output or after timeoutMs.
  bool WaitForOutput(const std::string& text, int timeoutMs = 30000);
  void Signal(int sig);
  // Reads the rest of the output and waits for the exit (killing the program after timeoutMs).
  KorvenResult Finish(int timeoutMs = 60000);

  const std::string& output() const { return result_.out; }

 private:
  // Reads what is available within timeoutMs; false once every output is at its end.
  bool Pump(int timeoutMs);

  Mode mode_;
  pid_t pid_ = -1;
  int in_ = -1;   // write end of standard input, or the pty master
  int out_ = -1;  // read end of standard output, or the pty master
  int err_ = -1;  // read end of standard error (pipe mode)
  KorvenResult result_;
};

// Runs korven to its end with the given standard input bytes (pipe mode).
KorvenResult RunKorven(const std::vector<std::string>& args, const std::string& input = "",
                       const std::string& cwd = "");
