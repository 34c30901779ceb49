/*
 * Forks a child that opens the file, reports the outcome over one pipe and holds the file until
 * the other pipe closes.
 */
#include "tests/held_file.h"

#include <sys/wait.h>
#include <unistd.h>

HeldFile::HeldFile(const std::string& path, const platform::OpenRequest& request) {
  int ready[2], release[2];
  if (pipe(ready) != 0 || pipe(release) != 0) return;
  child_ = fork();
  if (child_ == 0) {
    close(ready[0]);
    // If the child kept this write end, its own read below would never see the end of the pipe.
    close(release[1]);
    platform::FileHandle file = platform::OpenFileHandle(path.c_str(), request);
    char state = file != platform::kNoFile ? 1 : 0;
    if (write(ready[1], &state, 1) != 1) _exit(1);
    char ignored;
    while (read(release[0], &ignored, 1) > 0) {
    }
    _exit(0);
  }
  // Without this the read below would hang if the child died before reporting.
  close(ready[1]);
  close(release[0]);
  release_ = release[1];
  char state = 0;
  opened_ = child_ > 0 && read(ready[0], &state, 1) == 1 && state == 1;
  close(ready[0]);
}

HeldFile::~HeldFile() {
  if (release_ >= 0) close(release_);
  if (child_ > 0) waitpid(child_, nullptr, 0);
}
