// Test helpers: String to and from standard strings, for readable expectations.
#pragma once

#include <string>

#include "core/string.h"
#include "files/path_text.h"

// The 16-bit text of a String, to compare with u"..." literals.
inline std::u16string Text16(const String& s) {
  return std::u16string(s.TextW(), s.CountW());
}
// The bytes of a String, whatever their kind.
inline std::string Bytes(const String& s) {
  return std::string(s.TextA(), s.length);
}
// Each byte of plain ASCII text as one 16-bit code unit.
inline std::u16string Widen(const std::string& ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}
// The low byte of each code unit of 16-bit ASCII text.
inline std::string Narrow(const String& s) {
  return std::string(s.TextW(), s.TextW() + s.CountW());
}
// 16-bit text from UTF-8, as a path from the command line becomes.
inline String W(const std::string& utf8) {
  return PathFromUtf8(utf8.data(), static_cast<int32_t>(utf8.size()));
}
// UTF-8 of 16-bit text, as a path goes to the system.
inline std::string U8(const String& wide) {
  return PathUtf8(wide).TextA();
}
