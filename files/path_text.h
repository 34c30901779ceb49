// The 8-bit path convention: an 8-bit path that begins with "|" carries UTF-8 after it; any other
// 8-bit path is in the ANSI code page.
#pragma once

#include "core/string.h"

// The 16-bit form of an 8-bit path.
String PathWFromA(const char* path);
// The 8-bit form of a 16-bit path: the same text when it is plain ASCII, otherwise "|" and UTF-8.
String PathAFromW(const String& path);
// A 16-bit path as the system takes it: UTF-8, with each escaped byte (U+DC80 to U+DCFF)
// given back as that byte.
String PathUtf8(const String& path);
// A system path as 16-bit text: UTF-8, with each byte of an invalid sequence escaped as
// U+DC80 + (byte - 0x80), so that PathUtf8 gives back the same bytes.
String PathFromUtf8(const char* path, int32_t bytes = kToTerminator);
