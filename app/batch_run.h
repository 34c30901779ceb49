// The batch run: expands the source specification, asks whether to go on after problems, and
// converts every file, one at a time or on several threads.
#pragma once

#include "app/file_conversion.h"
#include "core/string.h"

class EncoderEngine;

// Converts every file that source names; target (may be empty) is completed for each file
// against its own source folder, or, when it is a folder (folder_target.h), receives each MP3
// under its source's path below the folder searched. Returns the exit code: 0 when the run
// ended (failed files included, unless /summary, which gives 3 then) or the question was
// declined, -1 when problems left no file, -2 after Escape
// during an encode or a stop request (platform/stop_request.h) in any phase. A failed FLAC
// decode ends the process once the files before it have printed.
int RunBatch(EncoderEngine& engine, const String& source, const String& target,
             const BatchSettings& settings);
