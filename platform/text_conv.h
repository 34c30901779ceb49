// Conversions between 8-bit code pages and 16-bit (UTF-16LE) text.
// Code page -1 is the system's ANSI code page (UTF-8 on Linux, where bytes that are not valid
// UTF-8 are read one by one as Windows-1252, and an escaped byte of a file name is written as
// its Windows-1252 character). 1200/1201 are handled by the caller.
#pragma once

#include <cstdint>

namespace platform {

// The system's file names: UTF-8 on Linux, where each byte of a sequence that is not valid
// UTF-8 becomes the lone surrogate U+DC80 + (byte - 0x80), and such a surrogate becomes that
// byte again, so that every name survives the round trip exactly.
constexpr int32_t kFileNameCodePage = -3;

// Flags, as the callers ask for them; an implementation may ignore those it has no use for.
constexpr uint32_t kConvPrecomposed = 0x1;     // to 16-bit: precomposed characters
constexpr uint32_t kConvCompositeCheck = 0x2;  // from 16-bit: compose before converting
constexpr uint32_t kConvNoBestFit = 0x4;       // from 16-bit: no look-alike replacements

// Result of a conversion that the code page rejects because of its flags.
constexpr int32_t kConvInvalidFlags = -2;

// Converts bytes bytes of text to UTF-16 into out (room for outCount code units). With a null
// out, only returns the number of code units needed. Returns the count, -1 on failure or
// kConvInvalidFlags.
int32_t CodePageToUtf16(int32_t codePage, uint32_t flags, const char* text, int32_t bytes,
                        char16_t* out, int32_t outCount);

// Converts count code units to codePage into out (room for outBytes bytes); defaultChar (may be
// null) stands for characters the code page cannot encode. With a null out, only returns the
// number of bytes needed. Returns the byte count, -1 on failure or kConvInvalidFlags.
int32_t Utf16ToCodePage(int32_t codePage, uint32_t flags, const char16_t* text, int32_t count,
                        char* out, int32_t outBytes, const char* defaultChar);

}  // namespace platform
