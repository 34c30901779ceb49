// Test helpers: String to and from standard strings, for readable expectations.
#pragma once

#include <string>

#include "core/string.h"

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
