// The 8-bit path convention: an 8-bit path that begins with "|" carries UTF-8 after it; any other
// 8-bit path is in the ANSI code page.
#pragma once

#include "core/string.h"

// The 16-bit form of an 8-bit path.
String PathWFromA(const char* path);
// The 8-bit form of a 16-bit path: the same text when it is plain ASCII, otherwise "|" and UTF-8.
String PathAFromW(const String& path);
// A 16-bit path as the system takes it (UTF-8).
String PathUtf8(const String& path);
// A system path (UTF-8) as 16-bit text.
String PathFromUtf8(const char* path, int32_t bytes = kToTerminator);
