// Converting the files of a batch on several threads at once (/jN): each file's console lines
// are recorded and printed whole, in list order, as soon as it and every file before it are
// done; meanwhile the console shows the batch's overall percentage.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "core/string.h"

// How converting one file ended.
enum class FileEnd {
  kDone,     // converted, or failed in a way the batch goes on from
  kStopped,  // a stop request ended it; the batch ends with -2
  kFatal,    // the process ends with the file's fatal message (a failed FLAC decode)
};

struct FileResult {
  FileEnd end = FileEnd::kDone;
  String fatalMessage;  // kFatal: the text of the fatal exit
};

// The progress of the file one worker converts, counted in sample frames. A file passes over
// its samples once or more (a FLAC source is decoded, then encoded); each pass reports through
// the progress printer in its own unit, which Pass translates.
class FileProgress {
 public:
  // Starts a pass: earlier passes counted `base` frames, a reported unit is `unitsPerFrame`
  // (bytes of a WAV block, or 1 for samples), and `passesLeft` passes of the same length
  // remain, this one included.
  void Pass(int64_t base, int64_t unitsPerFrame, int32_t passesLeft);
  // What the progress printer reports: units done of total.
  void Report(int64_t done, int64_t total);
  // The file is finished: its known frames count as done.
  void Finish();
  int64_t done() const { return done_.load(std::memory_order_relaxed); }
  int64_t known() const { return known_.load(std::memory_order_relaxed); }

 private:
  int64_t base_ = 0;
  int64_t unitsPerFrame_ = 1;
  int32_t passesLeft_ = 1;
  std::atomic<int64_t> done_{0};
  std::atomic<int64_t> known_{0};
};

// The progress of the file converted on this thread, or null outside a parallel batch's
// worker. The progress printer reports there instead of printing.
FileProgress* WorkerFileProgress();

// Whether the file converted on this thread must stop (Escape or a stop request, or a failed
// FLAC decode earlier in the list).
bool WorkerMustStop();

// Converts files 0 to count - 1 on `jobs` threads with convert, which writes its lines to the
// console as a single run would. targetOf gives the file's target path: a file waits for every
// earlier file with the same target to finish before it starts. Returns the exit code (0, or
// -2 after a stop request); a file ending kFatal ends the process with its message once the
// files before it have finished and printed and the others have stopped.
int RunFilesInParallel(int32_t count, int32_t jobs, const std::function<String(int32_t)>& targetOf,
                       const std::function<FileResult(int32_t)>& convert);
