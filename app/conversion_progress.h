// Where the conversion of one file reports its progress: the console printer of a run that
// converts one file at a time, or the per-file counter of a parallel batch's worker.
#pragma once

#include <cstdint>

#include "core/progress_sink.h"

class ConversionProgress : public ProgressSink {
 public:
  // A pass over the file's samples begins (a FLAC source is decoded, then encoded; a WAV
  // source only encoded): earlier passes counted framesBefore sample frames, a reported unit is
  // unitsPerFrame (bytes of a WAV block, or 1 for samples), and passesLeft passes of the same
  // length remain, this one included.
  virtual void BeginPass(int64_t framesBefore, int64_t unitsPerFrame, int32_t passesLeft) = 0;
  // The pass has ended, whichever way.
  virtual void EndPass() = 0;
  // True when a decode that a stop cut short ends the file as stopped: on a parallel batch's
  // worker that must stop. A run of one file at a time ends the process instead.
  virtual bool StoppedByBatch() = 0;
};
