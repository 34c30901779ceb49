// The console progress printer of a run that converts one file at a time, and the throttle of
// the percentage lines.
#pragma once

#include <cstdint>
#include <optional>

#include "app/console_writers.h"
#include "app/conversion_progress.h"

// Due returns true (and notes now) when the first line is due or more than 200 milliseconds
// lie between the last line and now.
class ProgressThrottle {
 public:
  bool Due(uint32_t now);

 private:
  uint32_t lastTick_ = 0;
};

// Writes "N%\r" at most every 200 milliseconds across the run and asks to stop when the user
// did (Escape, or a stop request such as Ctrl+C). During a pass, keys typed are read by the
// printer, not echoed.
class ConsoleProgress : public ConversionProgress {
 public:
  bool Report(int64_t done, int64_t total) override;
  void BeginPass(int64_t framesBefore, int64_t unitsPerFrame, int32_t passesLeft) override;
  void EndPass() override;
  bool StoppedByBatch() override { return false; }

 private:
  ProgressThrottle throttle_;
  std::optional<platform::ConsoleKeyMode> keys_;
};
