// Path texts: extensions, folder and name parts, joining, making absolute, removing "..".
// Every operation takes a path style: the Linux style ("/" separates, absolute paths begin with
// "/", no drives or servers) is what this system uses; the Windows style ("\" separates, drive
// letters, "\\server") is kept for paths written in that form.
#pragma once

#include <cstdint>

#include "core/string.h"
#include "platform/file.h"

enum class PathStyle { kWindows, kLinux };

constexpr PathStyle kNativePathStyle =
    platform::kPathSeparator == '/' ? PathStyle::kLinux : PathStyle::kWindows;

// The separator of a style.
constexpr char16_t SeparatorOf(PathStyle style) {
  return style == PathStyle::kWindows ? u'\\' : u'/';
}

// The index of the last "." after the last separator, or -1.
int32_t ExtensionStart(const String& path, PathStyle style = kNativePathStyle);
// True when the extension (empty when there is none) equals ext ignoring case; one leading "."
// of ext is ignored.
bool HasExtension(const String& path, const char16_t* ext, PathStyle style = kNativePathStyle);
// Replaces the extension with ext (a "." is put in front unless ext has one). Nothing happens
// when ext is null or the path is blank.
void ChangeExtension(String& path, const char16_t* ext, PathStyle style = kNativePathStyle);
// The folder part of a path, looked for before its first ";" outside double quotes: the text
// before the last separator, keeping a root separator ("C:\", "/"); empty without a folder.
String FolderOf(const String& path, PathStyle style = kNativePathStyle);
// The text after the last separator (Windows style: or after the drive's ":"), or the whole path.
String NameOf(const String& path, PathStyle style = kNativePathStyle);
// folder and name joined with one separator; either alone when the other is empty.
String JoinPathW(const String& folder, const String& name, PathStyle style = kNativePathStyle);
// The same for 8-bit paths; the result is in the UTF-8 form ("|" first) whenever a part is.
String JoinPathA(const char* folder, const char* name, PathStyle style = kNativePathStyle);
// True when the path, after leading blanks, is absolute ("/..." ; "\\..." or "X:\...").
bool IsAbsolutePath(const String& path, PathStyle style = kNativePathStyle);
// Resolves path in place against the absolute folder base; returns whether path changed.
// Leading "..\" or "../" climb out of base; "." and later ".." components stay.
bool MakeAbsolute(String& path, const String& base, PathStyle style = kNativePathStyle);
// Removes ".." components with the component before each; returns whether the path changed.
bool NormalizeDots(String& path, PathStyle style = kNativePathStyle);
// The folder that holds path: the text before its last separator, a root separator kept ("/");
// empty without a separator. Unlike FolderOf, a ";" is part of a name here.
String ParentFolder(const String& path, PathStyle style = kNativePathStyle);
// The part of path below folder, without the separator between them ("/m/a/b.wav" below "/m"
// is "a/b.wav"); empty when path does not lie below folder. Compared exactly.
String PathBelow(const String& path, const String& folder, PathStyle style = kNativePathStyle);
// The system's short form of a path (see platform::ShortPathName); the path itself where the
// system has none.
String ShortPath(const String& path);
