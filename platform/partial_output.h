// The registry of partial output files: the files being written, which a forced end of the
// process deletes.
#pragma once

namespace platform {

// The files being written, which a forced end of the process (a second stop signal) deletes
// so that no partial output is left behind. Any number of files may be registered at once
// (every worker of a parallel batch registers its own); the paths are the system's bytes of
// the names.
// Registers path and returns its slot, or -1 when the path is too long or memory is short
// (the file is then not deleted on a forced end).
int AddPartialOutputFile(const char* path);
// Forgets the file of slot; -1 does nothing.
void RemovePartialOutputSlot(int slot);
// Deletes every registered file. Safe to call from a signal handler.
void RemovePartialOutputFiles();
// The same as the process ends while other threads may still be writing: from here on no
// writer creates a registered file (PartialOutputEnding), and a second pass a moment later
// removes one created just before. Safe to call from a signal handler.
void RemovePartialOutputFilesAtEnd();
// True once RemovePartialOutputFilesAtEnd has begun: a writer that has registered a file must
// not create it any more.
bool PartialOutputEnding();
// The number of files registered now.
int PartialOutputFileCount();

// Registers a file for the time the object lives; moving it hands the registration on.
class PartialOutputFile {
 public:
  PartialOutputFile() = default;
  explicit PartialOutputFile(const char* path) : slot_(AddPartialOutputFile(path)) {}
  ~PartialOutputFile() { RemovePartialOutputSlot(slot_); }
  PartialOutputFile(PartialOutputFile&& other) noexcept : slot_(other.slot_) { other.slot_ = -1; }
  PartialOutputFile& operator=(PartialOutputFile&& other) noexcept {
    if (this != &other) {
      RemovePartialOutputSlot(slot_);
      slot_ = other.slot_;
      other.slot_ = -1;
    }
    return *this;
  }

 private:
  int slot_ = -1;
};

}  // namespace platform
