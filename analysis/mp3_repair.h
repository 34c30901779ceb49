// The repair of an audited MP3 file in bad shape: what to keep of it, in order, and the Xing
// frame with its counts and the LAME tag's CRCs made true. Audio frames are never altered;
// only what is no frame (junk, a truncated last frame, a copy of the ID3v1 tag) is left out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/audit.h"

class FileWindow;

struct RepairPlan {
  enum Outcome { kNothingToDo, kRepair, kRefused } outcome = kNothingToDo;
  std::vector<FileBlock> pieces;  // of the file, in the order the repaired copy has them
  int64_t patchOffset = -1;       // the piece starting here (the Xing frame) is written as patch
  std::string patch;
  std::vector<std::string> actions;  // what the repair does, or why it is refused
};

// The plan for the audited file that file shows (the music CRC is computed over the frames
// kept). Refused for a file that is not MPEG Layer III audio, or that has a problem no
// repair of the layout mends (a rate change, a failed frame CRC, damaged music, ...).
RepairPlan PlanRepair(const Mp3Audit& audit, FileWindow& file);
