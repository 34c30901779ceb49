// The settings of a batch run, as the command line's switches set them, that the batch and
// every file's conversion use.
#pragma once

#include <cstdint>

#include "files/source_list.h"
#include "flac/tag_transfer.h"

struct BatchSettings {
  bool reportSource = false;      // /ai: print the source's format record
  bool reportTarget = false;      // /ao: print the analysis of the MP3 file
  bool keepIntermediate = false;  // /kif: keep the WAV decoded from a FLAC source
  int32_t jobs = 1;               // /jN: files converted at once

  // Library runs.
  bool update = false;       // /update: pass over sources whose MP3 is up to date
  bool yes = false;          // /yes: the question is answered with yes
  bool summary = false;      // /summary: closing counts, failed files, exit code 3
  bool listSources = false;  // /list: the source argument names a list of paths
  SourceShare share;         // /shardK,N: the share of the sources this run converts
  TagOptions tags;           // what the tag transfer of a FLAC source is told
  bool sync = false;  // /sync: keep a folder target a true mirror of the sources
  bool dry = false;   // /dry: print what /sync would do, and do nothing
};
