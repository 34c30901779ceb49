// Helpers shared by the String implementation files.
#pragma once

#include <cstdint>

#include "core/string.h"

// Whether text points into the string's own buffer.
bool OverlapsBuffer(const String& s, const void* text);

// Code units of a 16-bit text before its zero unit, at most max; 0 for null.
int32_t TextLength16(const char16_t* text, int32_t max);

// Whether ch occurs in the zero-terminated set (the terminator itself never does).
inline bool InSetW(const char16_t* set, char16_t ch) {
  if (set == nullptr || ch == 0) return false;
  for (; *set; ++set) {
    if (*set == ch) return true;
  }
  return false;
}
