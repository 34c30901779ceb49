/*
 * Starts a program on pipes or on a pseudo-terminal, collects what it writes, and turns its end
 * into an exit code. The constructor forks and leaves the parent with the descriptors; if a pipe
 * or the fork fails, pid_ stays negative and Finish returns the empty result. Output is read by
 * Pump, which WaitForOutput and Finish call in a loop against a deadline, and gathers in result_
 * over the object's life. Finish reaps the child and clears pid_, so signals have to be sent
 * before it.
 */
#include "tests/korven_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace {

long long NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

// The argv pointers lead into program and args, which live until execv replaces the process. Code
// 126 tells of a folder that could not be entered, 127 of a program that could not be started.
[[noreturn]] void ExecKorven(const std::vector<std::string>& args, const std::string& cwd,
                             std::string program) {
  if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
  if (program.empty()) program = std::string(KORVEN_BIN_DIR) + "/korven";
  std::vector<char*> argv;
  argv.push_back(program.data());
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(127);
}

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

// The job of job mode: the child gets a process group of its own and the terminal's
// foreground, then runs korven; this process waits and ends as korven ended.
[[noreturn]] void RunAsJob(const std::vector<std::string>& args, const std::string& cwd,
                           const std::string& program) {
  const pid_t job = fork();
  if (job == 0) {
    // The job's group id becomes its own pid, which is why WaitStopped can look the group up as a
    // process in /proc.
    setpgid(0, 0);
    signal(SIGTTOU, SIG_IGN);  // taking the foreground from the background
    tcsetpgrp(STDIN_FILENO, getpgrp());
    // An ignored signal stays ignored across exec, so korven would inherit that without this line.
    signal(SIGTTOU, SIG_DFL);
    ExecKorven(args, cwd, program);
  }
  int status = 0;
  // Without WUNTRACED a stopped job does not end the wait; only its end does. Death by a signal
  // becomes a code as in a shell: SIGTERM, 15, gives 143.
  while (job > 0 && waitpid(job, &status, 0) < 0 && errno == EINTR) {
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

KorvenProcess::KorvenProcess(const std::vector<std::string>& args, Mode mode,
                             const std::filesystem::path& folder, const std::string& program)
    : mode_(mode) {
  const std::string cwd = folder.string();
  if (mode != Mode::kPipes) {
    // No echo and no output translation, so the output is the program's bytes exactly;
    // wide enough that nothing wraps.
    termios tio{};
    tio.c_iflag = ICRNL;
    tio.c_oflag = 0;
    tio.c_cflag = CS8 | CREAD;
    tio.c_lflag = ICANON | ISIG;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VINTR] = 3;
    tio.c_cc[VEOF] = 4;
    tio.c_cc[VSUSP] = 26;  // Ctrl+Z
    cfsetispeed(&tio, B38400);
    cfsetospeed(&tio, B38400);
    winsize ws{};
    ws.ws_row = 50;
    ws.ws_col = 250;
    int master = -1;
    int output[2] = {-1, -1};
    if (mode == Mode::kTerminalIntoPipe && pipe(output) != 0) return;
    pid_ = forkpty(&master, nullptr, &tio, &ws);
    if (pid_ == 0 && mode == Mode::kTerminalIntoPipe) {
      dup2(output[1], 1);
      close(output[0]);
      close(output[1]);
    }
    if (pid_ == 0 && mode == Mode::kJob) RunAsJob(args, cwd, program);
    if (pid_ == 0) ExecKorven(args, cwd, program);
    in_ = master;
    if (mode == Mode::kTerminalIntoPipe) {
      close(output[1]);
      out_ = output[0];
      signal(SIGPIPE, SIG_IGN);
    } else {
      // A second descriptor for the same master, so that Pump can close out_ at the end of output
      // while in_ still serves the terminal calls.
      out_ = dup(master);
    }
    return;
  }
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // The child must not keep in[1]: holding the writing end of its own standard input, it would
    // never see the end of it.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    ExecKorven(args, cwd, program);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  in_ = in[1];
  out_ = out[0];
  err_ = err[0];
  // Writing to a program that has gone then fails in Write instead of killing the test process;
  // the setting holds for the whole process.
  signal(SIGPIPE, SIG_IGN);
}

KorvenProcess::~KorvenProcess() {
  // A program still running gets 1 ms, then SIGKILL, and is reaped either way.
  if (pid_ > 0 && result_.exitCode == -1) Finish(1);
  CloseFd(in_);
  CloseFd(out_);
  CloseFd(err_);
}

void KorvenProcess::Write(const std::string& bytes) {
  size_t done = 0;
  while (in_ >= 0 && done < bytes.size()) {
    ssize_t n = write(in_, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += n;
  }
}

void KorvenProcess::CloseInput() {
  if (mode_ == Mode::kPipes) CloseFd(in_);
}

void KorvenProcess::CloseOutput() {
  if (mode_ == Mode::kPipes) CloseFd(out_);
}

void KorvenProcess::Signal(int sig) {
  if (pid_ > 0) kill(pid_, sig);
}

void KorvenProcess::SignalForeground(int sig) {
  const pid_t group = mode_ != Mode::kPipes ? tcgetpgrp(in_) : -1;
  if (group > 0) kill(-group, sig);
}

bool KorvenProcess::WaitStopped(int timeoutMs) {
  const pid_t group = mode_ != Mode::kPipes ? tcgetpgrp(in_) : -1;
  const std::string stat = "/proc/" + std::to_string(group) + "/stat";
  for (long long end = NowMs() + timeoutMs; group > 0 && NowMs() < end; usleep(10000)) {
    // The state is the field after the parenthesised command name.
    std::string text;
    char buffer[512];
    const int fd = open(stat.c_str(), O_RDONLY);
    const ssize_t got = fd >= 0 ? read(fd, buffer, sizeof buffer) : -1;
    if (fd >= 0) close(fd);
    if (got > 0) text.assign(buffer, got);
    // The name itself may hold parentheses, so the last one counts: in "42 (korven) T 1" it is at
    // index 10 and the state at 12.
    const size_t paren = text.rfind(')');
    if (paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] == 'T')
      return true;
  }
  return false;
}

bool KorvenProcess::LineMode() const {
  termios mode;
  if (mode_ == Mode::kPipes || tcgetattr(in_, &mode) != 0) return false;
  return (mode.c_lflag & ICANON) != 0;
}

bool KorvenProcess::Pump(int timeoutMs) {
  pollfd fds[2];
  int count = 0;
  for (int fd : {out_, err_}) {
    if (fd >= 0) fds[count++] = {fd, POLLIN, 0};
  }
  if (count == 0) return false;
  if (poll(fds, count, timeoutMs) <= 0) return true;
  for (int i = 0; i < count; ++i) {
    if (!fds[i].revents) continue;
    char buffer[4096];
    ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
    bool isOut = fds[i].fd == out_;
    if (n > 0) {
      (isOut ? result_.out : result_.err).append(buffer, n);
    } else {
      // End of output; a pty master reports EIO once the program has gone.
      CloseFd(isOut ? out_ : err_);
    }
  }
  return out_ >= 0 || err_ >= 0;
}

bool KorvenProcess::WaitForOutput(const std::string& text, int timeoutMs) {
  long long end = NowMs() + timeoutMs;
  while (result_.out.find(text) == std::string::npos) {
    long long left = end - NowMs();
    if (left <= 0 || !Pump(static_cast<int>(left)))
      return result_.out.find(text) != std::string::npos;
  }
  return true;
}

KorvenResult KorvenProcess::Finish(int timeoutMs) {
  if (pid_ <= 0) return result_;
  CloseInput();
  long long end = NowMs() + timeoutMs;
  bool killed = false;
  int status = 0;
  for (;;) {
    long long left = end - NowMs();
    if (left <= 0 && !killed) {
      kill(pid_, SIGKILL);
      killed = true;
    }
    // Reading goes on while waiting, or a program blocked on a full pipe would never exit. Steps
    // of at most 200 ms let waitpid look in between.
    bool open = Pump(left > 0 ? static_cast<int>(std::min(left, 200LL)) : 200);
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // Collect what is still buffered, then stop.
      while (Pump(50)) {
      }
      break;
    }
    if (!open && killed) {
      waitpid(pid_, &status, 0);
      break;
    }
  }
  // A program killed at the deadline or ended by a signal gives -1; in job mode a signal that ends
  // the job shows as 128 plus its number, from RunAsJob.
  result_.exitCode = WIFEXITED(status) && !killed ? WEXITSTATUS(status) : -1;
  pid_ = -1;
  return result_;
}

KorvenResult RunMeetingPermissions(const std::vector<std::string>& command,
                                   const std::filesystem::path& cwd,
                                   const std::string& shellPrefix) {
  // The "sh" fills $0, so that "$@" is exactly what follows, arguments with spaces intact; exec
  // lets the command's exit code come through.
  std::vector<std::string> args = {"-c", shellPrefix + "exec \"$@\"", "sh"};
  if (geteuid() == 0) {
    // Taking the capabilities out of the bounding set keeps the next exec from granting them to
    // root again.
    args.insert(args.end(), {"/usr/bin/setpriv",
                             "--bounding-set=-dac_override,-dac_read_search,-fowner", "--"});
  }
  args.insert(args.end(), command.begin(), command.end());
  KorvenProcess process(args, KorvenProcess::Mode::kPipes, cwd, "/bin/sh");
  process.CloseInput();
  return process.Finish();
}
