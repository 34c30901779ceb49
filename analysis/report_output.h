// Writing the analysis report: the target details as the batch run prints them, formatted
// 16-bit lines into a stream, and the text of a stored 8-bit field.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "core/string.h"

class OutputStream;

// Appends "\r\nTARGET DETAILS\r\n" and the report on the MP3 file at path to sink as UTF-16
// text, as the batch run prints it after an encode. Returns how the file was read: a
// FileError code (kSuccess when it was analysed, kNotFound when it does not exist) or one of
// FileWindow's (analysis/file_window.h), whose messages FileWindow::Message gives.
// With readAheadThreads, that many threads map the pages of a large file ahead of the walk.
int32_t WriteTargetDetails(const String& path, OutputStream& sink, int32_t readAheadThreads = 0);

// Formats a 16-bit printf-style format (core/text_format.h) as String formatting does, cut at
// 65,535 code units, and writes the code units before the first NUL to stream (two bytes each).
// Returns whether the write succeeded.
bool WriteFormatW(OutputStream& stream, const char16_t* format, ...);
bool VWriteFormatW(OutputStream& stream, const char16_t* format, va_list args);
// Writes a terminated 16-bit text, or count code units of it.
bool WriteTextW(OutputStream& stream, const char16_t* text, int32_t count = -1);

// The 16-bit text of a stored 8-bit field: its bytes up to the first NUL or max, optionally
// without leading and trailing blanks (space, CR, LF, tab), from the ANSI code page.
String StoredTextW(const void* bytes, int32_t max, bool trimBlanks);
