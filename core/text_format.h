#pragma once

#include <cstdarg>
#include <cstdint>

// printf-style formatting into caller buffers, for 8-bit and 16-bit formats alike.
//
// The conversions follow the printf rules the program's formats are written for:
// flags "-+ #0", width and precision (numbers or "*"), the sizes hh, h, l, ll, L, z, j, t,
// I, I32 and I64 (a 64-bit integer in both widths), and the types d i u o x X c s f F e E
// g G a A p and "%%". In a 16-bit format %c takes a 16-bit code unit and %s 16-bit text;
// in an 8-bit format they take 8-bit ones. Text of the other width is given as %hs (8-bit
// text in a 16-bit format) or %ls / %ws (16-bit text in an 8-bit format), %S being the other
// width in either; it is converted through the ANSI code page. A null %s argument prints
// "(null)". An unknown conversion is copied to the output as written and takes no argument.
//
// size counts characters including the terminator. The result is the number of characters
// written without the terminator, or -1 when the text did not fit (the buffer then holds its
// first size - 1 characters) or the format is null; the buffer is always terminated when
// size >= 1.
int32_t VFormatToA(char* buffer, int32_t size, const char* format, va_list args);
int32_t VFormatToW(char16_t* buffer, int32_t size, const char16_t* format, va_list args);
int32_t FormatToA(char* buffer, int32_t size, const char* format, ...);
int32_t FormatToW(char16_t* buffer, int32_t size, const char16_t* format, ...);
