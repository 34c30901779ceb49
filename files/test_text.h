// Test helpers: String to and from std::string for readable expectations.
#pragma once

#include <string>

#include "core/string.h"
#include "files/path_text.h"
#include "tests/text_helpers.h"

// 16-bit text from UTF-8.
inline String W(const std::string& utf8) {
  return PathFromUtf8(utf8.data(), static_cast<int32_t>(utf8.size()));
}
// UTF-8 of 16-bit text.
inline std::string U8(const String& wide) {
  return PathUtf8(wide).TextA();
}
