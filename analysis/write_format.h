#pragma once

#include <cstdarg>
#include <cstdint>

class OutputStream;

// Formats a 16-bit printf-style format (core/text_format.h) as String formatting does, cut at
// 65,535 code units, and writes the code units before the first NUL to stream (two bytes each).
// Returns whether the write succeeded.
bool WriteFormatW(OutputStream& stream, const char16_t* format, ...);
bool VWriteFormatW(OutputStream& stream, const char16_t* format, va_list args);
// Writes a terminated 16-bit text, or count code units of it.
bool WriteTextW(OutputStream& stream, const char16_t* text, int32_t count = -1);
