// Tag transfer: the seven basic tag fields of a source file carried into the MP3 file made
// from it, through TagLib's format-independent interface.
#pragma once

#include "core/string.h"

// Reads album, artist, comment, genre, title, track and year from the tag of source and
// writes them into the tag of target, then saves target; both are 16-bit paths. Texts travel
// in full Unicode. True when both files were opened by TagLib and the target was saved. Never
// throws and never ends the program; after a failure target holds whatever TagLib wrote.
bool CopyTags(const String& source, const String& target);
