// Where a long piece of work (an encode, a FLAC decode) reports how far it got, and learns
// whether it must stop.
#pragma once

#include <cstdint>

class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  // done units of total (bytes or samples, as the work counts them); true asks the work to
  // stop.
  virtual bool Report(int64_t done, int64_t total) = 0;
};
