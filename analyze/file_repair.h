// korven-analyze --fix: the repair of one MP3 file in bad shape, written to a temporary file
// beside it that is flushed and renamed over it (as the converter commits an MP3), so that a
// stop or a full disk leaves the original as it was.
#pragma once

#include <string>

struct RepairOutcome {
  enum Kind { kNothingToDo, kRepaired, kRefused, kFailed } kind = kNothingToDo;
  std::string line;  // "PATH: repaired: ...", without its end
};

// Repairs the file at path (bytes), or with dry only tells what it would do.
RepairOutcome RepairFile(const std::string& pathBytes, bool dry);
