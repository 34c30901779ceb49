#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>

#include "platform/console.h"
#include "platform/terminal_keys.h"
#include "platform/text_conv.h"

namespace platform {

namespace {

int Descriptor(ConsoleHandle handle, int standard) {
  return handle < 0 ? standard : handle;
}

bool WriteAll(int fd, const char* bytes, int32_t count) {
  while (count > 0) {
    const ssize_t written = write(fd, bytes, static_cast<size_t>(count));
    if (written < 0 && errno == EINTR) continue;
    // A closed output (the reader of a pipe went away) asks the program to stop.
    if (written < 0 && errno == EPIPE) RequestStop();
    if (written <= 0) return false;
    bytes += written;
    count -= static_cast<int32_t>(written);
  }
  return true;
}

// ---- Terminal mode while keys are read ----

// Read by signal handlers: fd, mode and keyMode are complete before depth becomes non-zero
// (the signal fences keep the compiler from moving the stores), and depth drops to zero only
// after the terminal was restored. `applied` is set before key mode is put in force and cleared
// after the terminal's own mode is back, so a handler restores whenever key mode may be in
// force, and only then (a process continued in the background must not touch the terminal).
// Key mode comes back only while `wanted` is set.
struct SavedMode {
  int fd = -1;
  termios mode{};     // the terminal's own mode, restored when the keys are done
  termios keyMode{};  // non-canonical, no echo
};
SavedMode saved;
volatile sig_atomic_t depth = 0;    // ConsoleKeyMode objects alive with key mode
volatile sig_atomic_t wanted = 0;   // key mode is to be in force
volatile sig_atomic_t applied = 0;  // key mode may be in force on the terminal

// Puts key mode in force; false when the terminal refused it.
bool ApplyKeyMode() {
  applied = 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (tcsetattr(saved.fd, TCSANOW, &saved.keyMode) == 0) return true;
  applied = 0;
  return false;
}

bool InForeground(int fd) {
  const pid_t foreground = tcgetpgrp(fd);
  return foreground < 0 || foreground == getpgrp();
}

void RestoreAtExit() {
  RestoreConsoleMode();
}

// Waits up to timeout milliseconds (-1: without limit) for input; true when some is there.
bool WaitForInput(int fd, int timeout) {
  pollfd entry{fd, POLLIN, 0};
  const int result = poll(&entry, 1, timeout);
  return result > 0;
}

// Key events decoded from a terminal, queued until they are read.
class TerminalInput : public ConsoleInputSource {
 public:
  void Bind(int fd) {
    if (fd != fd_) first_ = count_ = 0;
    fd_ = fd;
  }

  int32_t PendingEvents() override {
    if (first_ == count_) Fill();
    return count_ - first_;
  }

  bool ReadEvent(ConsoleInputEvent& event) override {
    while (first_ == count_) {
      if (StopRequested()) return false;
      if (WaitForInput(fd_, 50)) Fill();
    }
    event = events_[first_++];
    return true;
  }

 private:
  static constexpr int32_t kMaxBytes = 256;
  static constexpr int32_t kEscapeWait = 30;  // ms for the rest of an escape sequence

  // Reads what the terminal holds (waiting briefly when a sequence is cut off) and decodes it.
  void Fill() {
    char bytes[kMaxBytes];
    int32_t count = ReadAvailable(bytes, 0, kMaxBytes);
    while (count > 0 && count < kMaxBytes && EndsInsideSequence(bytes, count) &&
           WaitForInput(fd_, kEscapeWait)) {
      const int32_t more = ReadAvailable(bytes, count, kMaxBytes);
      if (more == count) break;
      count = more;
    }
    first_ = 0;
    count_ = DecodeTerminalKeys(bytes, count, events_, kMaxBytes);
  }

  // Appends what can be read without waiting to bytes[at..max); returns the new count.
  int32_t ReadAvailable(char* bytes, int32_t at, int32_t max) {
    while (at < max && WaitForInput(fd_, 0)) {
      const ssize_t got = read(fd_, bytes + at, static_cast<size_t>(max - at));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      at += static_cast<int32_t>(got);
    }
    return at;
  }

  int fd_ = -1;
  ConsoleInputEvent events_[kMaxBytes];
  int32_t first_ = 0;
  int32_t count_ = 0;
};

}  // namespace

ConsoleHandle StdOutputHandle() {
  return STDOUT_FILENO;
}
ConsoleHandle StdInputHandle() {
  return STDIN_FILENO;
}

bool IsConsole(ConsoleHandle handle) {
  return handle >= 0 && isatty(handle) == 1;
}

// Whether two descriptors are the same terminal.
bool SameTerminal(int a, int b) {
  struct stat first, second;
  return fstat(a, &first) == 0 && fstat(b, &second) == 0 && S_ISCHR(first.st_mode) &&
         S_ISCHR(second.st_mode) && first.st_rdev == second.st_rdev;
}

bool IsKeyboard(ConsoleHandle input) {
  const int fd = Descriptor(input, STDIN_FILENO);
  if (!IsConsole(fd)) return false;
  // Standard input whose standard output goes elsewhere (korven ... | less): the terminal's
  // keys belong to the reader of that output.
  if (fd == STDIN_FILENO && !SameTerminal(fd, STDOUT_FILENO)) return false;
  // Job control stops a background process that reads or sets its controlling terminal; a
  // terminal that is not the controlling one has no foreground group here.
  return InForeground(fd);
}

int32_t ConsoleWidth(ConsoleHandle handle) {
  winsize size{};
  if (handle < 0 || ioctl(handle, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

bool ConsoleWriteA(ConsoleHandle handle, const char* text, int32_t bytes) {
  if (!IsConsole(handle)) return false;
  return WriteAll(handle, text, bytes);
}

bool ConsoleWriteW(ConsoleHandle handle, const char16_t* text, int32_t count) {
  if (!IsConsole(handle)) return false;
  // Converted in pieces, so that any length goes through a fixed buffer; a piece never
  // ends between the two halves of a surrogate pair.
  constexpr int32_t kPiece = 1024;
  char bytes[kPiece * 3];
  while (count > 0) {
    int32_t piece = count < kPiece ? count : kPiece;
    if (piece < count && text[piece - 1] >= 0xD800 && text[piece - 1] <= 0xDBFF) --piece;
    const int32_t size = Utf16ToCodePage(-1, 0, text, piece, bytes, sizeof bytes, "?");
    if (size < 0 || !WriteAll(handle, bytes, size)) return false;
    text += piece;
    count -= piece;
  }
  return true;
}

bool FileWrite(ConsoleHandle handle, const void* bytes, int32_t count) {
  if (handle < 0) return false;
  return WriteAll(handle, static_cast<const char*>(bytes), count);
}

ConsoleInputSource& ConsoleInput(ConsoleHandle input) {
  static TerminalInput terminal;
  static NoConsoleInput none;
  const int fd = Descriptor(input, STDIN_FILENO);
  if (!IsKeyboard(fd)) return none;
  terminal.Bind(fd);
  return terminal;
}

ConsoleKeyMode::ConsoleKeyMode(ConsoleHandle input) : active_(false) {
  const int fd = Descriptor(input, STDIN_FILENO);
  if (depth > 0) {
    // Key mode may have been lost to a stop and a continue in the background; it returns here.
    ResumeConsoleMode();
    active_ = true;
    depth = depth + 1;
    return;
  }
  termios mode;
  if (!IsKeyboard(fd) || tcgetattr(fd, &mode) != 0) return;
  static const bool registered = atexit(RestoreAtExit) == 0;
  (void)registered;
  saved.fd = fd;
  saved.mode = mode;
  // Keys one by one, without echo and without waiting; Ctrl+C still raises SIGINT.
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  mode.c_cc[VMIN] = 0;
  mode.c_cc[VTIME] = 0;
  saved.keyMode = mode;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  depth = 1;
  if (!ApplyKeyMode()) {
    depth = 0;
    return;
  }
  wanted = 1;
  active_ = true;
}

ConsoleKeyMode::~ConsoleKeyMode() {
  if (!active_) return;
  if (depth > 1) {
    depth = depth - 1;
    return;
  }
  wanted = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  RestoreConsoleMode();
  std::atomic_signal_fence(std::memory_order_seq_cst);
  depth = 0;
}

void RestoreConsoleMode() {
  if (depth == 0 || !applied) return;
  tcsetattr(saved.fd, TCSANOW, &saved.mode);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  applied = 0;
}

void ResumeConsoleMode() {
  if (wanted && !applied && InForeground(saved.fd)) ApplyKeyMode();
}

int32_t ReadInputByte(ConsoleHandle input) {
  const int fd = Descriptor(input, STDIN_FILENO);
  for (;;) {
    if (StopRequested()) return -1;
    if (!WaitForInput(fd, 50)) continue;
    unsigned char byte;
    const ssize_t got = read(fd, &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    return got == 1 ? byte : -1;
  }
}

}  // namespace platform
