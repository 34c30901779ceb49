// The batch run: expands the file specification, asks whether to go on after problems, and
// converts every file, one at a time or on several threads.
#pragma once

#include "app/file_conversion.h"
#include "core/string.h"

class EncoderEngine;

// Plans the run (batch_plan.h), asks after problems, then works every file: target (may be
// empty) is completed for each file against its own source folder, or, when it is a folder
// (folder_target.h), receives each MP3 under its source's path below the folder searched;
// with /sync that folder is kept a mirror of the sources (library_sync.h). Returns the exit
// code: 0 when the run ended (failed files included, unless /summary or /sync, which give 3
// then) or the question was declined, -1 when problems left no file (or /sync has no folder
// target), -2 after Escape during an encode or a stop request (platform/stop_request.h) in
// any phase, 4 when another /sync run holds the target folder. A failed FLAC decode ends the
// process once the files before it have printed (and, with /summary, the summary).
int RunBatch(EncoderEngine& engine, const String& source, const String& target,
             const BatchSettings& settings);

// The exit code of a /sync run that found its target folder held by another run.
constexpr int kExitTargetBusy = 4;
