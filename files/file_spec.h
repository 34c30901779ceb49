// File specifications: the source argument of the command line (wildcards, ";" lists, a folder
// part shared by the names, environment references and the " /s" subfolder suffix) expanded
// into the full paths of the files it names.
#pragma once

#include <functional>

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
// When found is given, it is called with each file as the walk finds it, with its search folder,
// before the files of spec are all known (and before a file named twice is recognised), so
// that work on the files can start while the walk goes on.
using FoundFileHook = std::function<void(const String& path, const String& searchFolder)>;
void ExpandFileSpec(const String& spec, FileNameList& files, String defaultFolder, String& problems,
                    FileNameList* searchFolders = nullptr, const FoundFileHook& found = nullptr);
