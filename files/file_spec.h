// File specifications: the source argument of the command line (wildcards, ";" lists, a folder
// part shared by the names, environment references and the " /s" subfolder suffix) expanded
// into the full paths of the files it names.
#pragma once

#include "core/string.h"
#include "core/vector.h"

// Full 16-bit paths of files, in the order a specification names them; no path twice.
using FileNameList = Vector<String>;

// Empties files and fills it from spec (16-bit text, one or more lines), resolving relative
// names against defaultFolder (the current folder when empty). Every part of spec that names
// no file, and every file named again, appends one "\r\n"-terminated line to problems. A stop
// request (platform/stop_request.h) ends the expansion early, with what it found so far.
// When searchFolders is given, it is filled alongside files: for each file, the folder its piece
// of spec was searched from (the folder of the piece's name pattern), which the file, or with
// " /s" the subfolder that holds it, lies in.
void ExpandFileSpec(const String& spec, FileNameList& files, String defaultFolder, String& problems,
                    FileNameList* searchFolders = nullptr);
