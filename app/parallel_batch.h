// Converting the files of a batch on several threads at once (/jN): each file's console lines
// are recorded and printed whole, in list order, as soon as it and every file before it are
// done; meanwhile the console shows the batch's overall percentage.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "app/batch_plan.h"
#include "app/conversion_progress.h"
#include "app/file_conversion.h"
#include "core/string.h"

// The progress of the file one worker converts, counted in sample frames, for the batch's
// percentage. Each pass reports in its own unit, which BeginPass translates. The file must
// stop when the batch stops it: Escape or a stop request, or a failed FLAC decode earlier in
// the list.
class FileProgress : public ConversionProgress {
 public:
  // index is the file's place in the list; the file must stop once firstStopped is at most
  // index.
  FileProgress(int32_t index, const std::atomic<int32_t>& firstStopped)
      : index_(index), firstStopped_(firstStopped) {}

  bool Report(int64_t done, int64_t total) override;
  void BeginPass(int64_t framesBefore, int64_t unitsPerFrame, int32_t passesLeft) override;
  void EndPass() override {}
  bool StoppedByBatch() override;
  // The file is finished: its known frames count as done.
  void Finish();
  int64_t done() const { return done_.load(std::memory_order_relaxed); }
  int64_t known() const { return known_.load(std::memory_order_relaxed); }
  // The part of the file done, from 0 to 1; 1 once finished, however it ended.
  double Fraction() const;

 private:
  const int32_t index_;
  const std::atomic<int32_t>& firstStopped_;
  int64_t base_ = 0;
  int64_t unitsPerFrame_ = 1;
  int32_t passesLeft_ = 1;
  std::atomic<int64_t> done_{0};
  std::atomic<int64_t> known_{0};
  std::atomic<bool> finished_{false};
};

// Works the files of plan on `jobs` threads with convert, which writes its lines to the
// console as a single run would and reports its progress to the file's FileProgress. A file's
// planned size (of a file to convert) is its share of the batch's percentage, which therefore
// counts the whole batch from the start and never goes back. Each file's lines are printed
// whole, after an empty line when a block was printed before (printedBefore, which this
// updates); a file that prints nothing adds no empty line. Returns the exit code (0, or -2
// after a stop request). A file ending kFatal stops the files after it; once the files before
// it have finished and printed and the others have stopped, its message is put in
// fatalMessage for the caller to end the process with (the exit code is then of no use).
int RunFilesInParallel(const BatchPlan& plan, int32_t jobs,
                       const std::function<FileResult(int32_t, ConversionProgress&)>& convert,
                       bool& printedBefore, String& fatalMessage);
