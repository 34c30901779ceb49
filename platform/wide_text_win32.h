// Windows: the layer's 8-bit paths and texts as the system's 16-bit ones, and back. The 8-bit
// form is UTF-8 in which a lone surrogate of a Windows name is written as its own 3-byte
// sequence (the file-name code page), so every name survives the round trip.
#pragma once

#include <string>

namespace platform {

// The 16-bit form of 8-bit text; a byte that begins no valid sequence becomes U+FFFD.
std::wstring WideText(const char* text);
std::wstring WideText(const char* text, size_t bytes);
// The 16-bit form of an 8-bit path for the system's file calls. A path too long for the classic
// limit (MAX_PATH, 260 units; 248 for a folder) gets the \\?\ form of its full path, which
// those calls take at any length: "\\?\C:\..." or "\\?\UNC\server\share\...".
std::wstring WidePath(const char* path);
// The 8-bit form of count units of 16-bit text.
std::string NarrowText(const wchar_t* text, size_t count);
std::string NarrowText(const std::wstring& text);

}  // namespace platform
