// Sources given as a list of paths instead of a file specification, and the share of the sources
// that one of several runs converts.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/string.h"
#include "files/file_spec.h"
#include "platform/file_status.h"

// Reads the whole list file at path, or standard input when path is "-", into bytes; false
// when it cannot be opened or read.
bool ReadListBytes(const String& path, std::string& bytes);

// The share of the sources a run converts: share K of `shares` (0 <= K < shares); shares 0
// means every source.
struct SourceShare {
  int32_t share = 0;
  int32_t shares = 0;
};

// The share (0 to shares - 1) of a source with the given path relative to the folder its run
// lists from: FNV-1a over the path's bytes, so a source's share never depends on other sources.
int32_t ShareOf(const String& relativePath, int32_t shares);

// The path of source relative to folder when it lies below it, otherwise its name.
String RelativeSourcePath(const String& source, const String& folder);

// Whether source, found from folder, belongs to share (always when share.shares is 0 or 1).
bool InShare(const String& source, const String& folder, SourceShare share);

// The full path of a list entry: taken from base when relative, without "." components and
// with ".." resolved. Blanks are part of the name.
String ResolveListEntry(const String& entry, const String& base);

// Folders by the file name of the sources in them.
using FoldersByName = std::unordered_map<std::u16string, std::vector<String>>;

// Fills files from a list: paths separated by NUL bytes when the list holds one, otherwise one
// per line (LF or CR LF); empty entries are passed over. Names are UTF-8, and bytes that are not
// keep their value (as in folder listings). A relative path is taken from baseFolder. Only the
// entries of `share` are taken; of those, one that names no file, or a file already taken,
// appends one problem line to problems. statuses (may be null) receives what the one status
// query of each file taken told, in the order of files. outside (may be null) receives the
// folder of each entry outside baseFolder, of every share, by the entry's file name: the
// relative path of such a source is its name alone, so its folder is where it is looked for.
void ReadSourceList(const std::string& bytes, const String& baseFolder, SourceShare share,
                    FileNameList& files, String& problems,
                    std::vector<platform::FileStatus>* statuses = nullptr,
                    FoldersByName* outside = nullptr);
