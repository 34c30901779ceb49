// A folder as target: it receives the MP3s under the sources' paths relative to the folder
// they were found from, with the folders they need made.
#pragma once

#include "core/string.h"

// The absolute folder that target names when it is a folder target: it ends with "/" or names
// an existing folder, taken relative to the current folder. Empty for a file target.
String TargetFolderOf(const String& target);

// The MP3 of sourcePath in targetFolder: at the source's path below searchFolder (the folder
// the file specification searched it from), with the extension "mp3".
String MirroredTargetPath(const String& sourcePath, const String& searchFolder,
                          const String& targetFolder);

// Creates the folders that the MP3 targetPath of sourcePath needs; false, after the source's
// path and the failure line of code 6, when that fails.
bool MakeTargetFolders(const String& sourcePath, const String& targetPath);
