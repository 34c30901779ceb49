// The MP3 file of one encode, written under a temporary name beside its target so that an
// existing target is replaced only by a finished file: the temporary file takes the target's
// place when the encode and every later step on it succeeded, and is removed otherwise.
#pragma once

#include <cstdint>

#include "core/string.h"
#include "files/disk_file.h"
#include "platform/file.h"
#include "platform/partial_output.h"

// The hidden name of a file that belongs to target's encode while it runs, for a try number
// and an ending (".mp3", ".wav"): /m/a.mp3 gives /m/.a.mp3.partial.ENDING, then
// /m/.a.mp3.partial-2.ENDING and so on. It hides as a dot-file. When that is longer than a name
// may be, the target's name is cut and a digest of it added (".NAME~1a2b3c4d.partial.mp3"),
// so that the name fits whenever the target's name does.
String HiddenPartialName(const String& target, int32_t attempt, const char16_t* ending);

class TemporaryTarget {
 public:
  TemporaryTarget() = default;
  // Removes the temporary file unless it was committed.
  ~TemporaryTarget() { Discard(); }
  TemporaryTarget(const TemporaryTarget&) = delete;
  TemporaryTarget& operator=(const TemporaryTarget&) = delete;

  // Checks that target may be written (an existing one must be open for writing by us alone,
  // which it then stays until the commit) and creates the temporary file into file, open for
  // writing. Returns false, with nothing created, when either fails. The temporary file is
  // marked as being written until it is committed or removed; temporary files of the same
  // target that no running process marks (left by a killed one) are removed.
  bool Create(const String& target, DiskFile& file);
  // The temporary file's path, which the steps after the encode write to; empty when none.
  const String& path() const { return temporary_; }
  // The existing target, open for reading and writing and held until the commit; not open
  // when there was none.
  DiskFile& existingTarget() { return held_; }
  // Flushes the finished temporary file to the disk and renames it over the target, then
  // flushes the folder. False (the temporary file removed, an existing target unchanged) when
  // the flush or the rename fails.
  bool Commit();
  // Removes the temporary file, if any; an existing target stays as it was.
  void Discard();

 private:
  void RemoveAbandonedAfter(int32_t attempt);
  void Release();

  String target_;
  String temporary_;
  DiskFile held_;  // the existing target, held against other writers until the commit
  platform::FileHandle mark_ = platform::kNoFile;  // the temporary file's being-written mark
  platform::PartialOutputFile registration_;  // among the files a forced end of the process deletes
};
