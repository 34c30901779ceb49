// The batch run: expands the source specification, asks whether to go on after problems, and
// converts every file in turn; and the console progress printer.
#pragma once

#include <cstdint>

#include "core/string.h"

class EncoderEngine;

struct BatchFlags {
  bool reportSource = false;      // /ai: print the source's format record
  bool reportTarget = false;      // /ao: print the analysis of the MP3 file
  bool keepIntermediate = false;  // /kif: keep the WAV decoded from a FLAC source
  int32_t jobs = 1;               // /jN: files converted at once
};

// Converts every file that source names; target (may be empty) is completed for each file
// against its own source folder. Returns the exit code: 0 when the run ended (failed files
// included) or the question was declined, -1 when problems left no file, -2 after Escape
// during an encode or a stop request (platform/stop_request.h) in any phase.
int RunBatch(EncoderEngine& engine, const String& source, const String& target,
             const BatchFlags& flags);

// The progress printer: writes "N%\r" at most every 200 milliseconds across the run and
// returns true when the user asked to stop (Escape, or a stop request such as Ctrl+C).
bool ShowProgress(int64_t done, int64_t total, int32_t reserved, int32_t user);

// The 200-millisecond throttle of the progress output, shared by every caller of
// ShowProgress. Due returns true (and notes now) when the first line is due or more than 200
// milliseconds lie between the last line and now.
class ProgressThrottle {
 public:
  bool Due(uint32_t now);
  void Reset() { lastTick_ = 0; }

 private:
  uint32_t lastTick_ = 0;
};

ProgressThrottle& BatchProgressThrottle();
