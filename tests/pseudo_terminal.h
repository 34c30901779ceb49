// Test support around file descriptors: a pseudo-terminal whose far end the test reads and
// types into, a file opened for writing, and standard output sent elsewhere for a while.
#pragma once

#include <string>

class PseudoTerminal {
 public:
  // A terminal of the given width (0: no size known); output goes through unchanged.
  explicit PseudoTerminal(int columns);
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // The program's end, to write to and read keys from.
  int terminal() const { return slave_; }
  // Everything written to the terminal so far and not yet taken.
  std::string TakeOutput();
  // Sends bytes as if typed on the keyboard.
  void Type(const std::string& bytes);
  // Whether the terminal is in canonical (line-by-line) mode with echo.
  bool LineMode() const;

 private:
  int master_ = -1;
  int slave_ = -1;
};

// A file created for writing, as a descriptor.
class WriteFile {
 public:
  explicit WriteFile(const std::string& path);
  ~WriteFile();
  WriteFile(const WriteFile&) = delete;
  WriteFile& operator=(const WriteFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Sends descriptor `target` (standard output by default) to `replacement` for the object's
// life.
class ScopedRedirect {
 public:
  explicit ScopedRedirect(int replacement, int target = 1);
  ~ScopedRedirect();
  ScopedRedirect(const ScopedRedirect&) = delete;
  ScopedRedirect& operator=(const ScopedRedirect&) = delete;

 private:
  int target_;
  int saved_;
};
