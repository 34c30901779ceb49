/*
 * Lets a test play the person at the keyboard: the program uses the slave end of an openpty pair,
 * while output is collected and keys are sent through the master. Both ends stay open until the
 * destructor.
 */
#include "tests/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

PseudoTerminal::PseudoTerminal(int columns) {
  winsize size{};
  size.ws_row = 24;
  size.ws_col = static_cast<unsigned short>(columns);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) std::abort();
  // No output processing, so that the test sees exactly the bytes written.
  termios mode;
  tcgetattr(slave_, &mode);
  mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  tcsetattr(slave_, TCSANOW, &mode);
}

PseudoTerminal::~PseudoTerminal() {
  close(slave_);
  close(master_);
}

std::string PseudoTerminal::TakeOutput() {
  std::string output;
  pollfd entry{master_, POLLIN, 0};
  // Each pass waits up to 100 ms for more, so output written in bursts is gathered until the
  // terminal falls quiet; an empty result means nothing came in that time.
  while (poll(&entry, 1, 100) > 0 && (entry.revents & POLLIN)) {
    char buffer[4096];
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got <= 0) break;
    output.append(buffer, static_cast<size_t>(got));
  }
  return output;
}

void PseudoTerminal::Type(const std::string& bytes) {
  if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    std::abort();
  }
  tcdrain(master_);
  usleep(20000);  // let the line discipline take the bytes in
}

bool PseudoTerminal::LineMode() const {
  termios mode;
  tcgetattr(slave_, &mode);
  return (mode.c_lflag & ICANON) && (mode.c_lflag & ECHO);
}
