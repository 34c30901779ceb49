// The hidden files a run writes beside an MP3 target before it takes its place (the partial
// MP3 and, in library runs, a FLAC source's intermediate WAV file; HiddenPartialName in
// encoder/temporary_target.h names them), which no walk or list takes for sources.
#pragma once

#include "core/string.h"

// Whether name (a file name without its folder) has their form: a dot, then ".partial" and an
// optional "-N" before the extension "mp3" or "wav", or a FLAC decode's other names for a
// taken one (".partial.N.wav").
bool IsPartialOutputName(const String& name);
