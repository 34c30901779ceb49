/*
 * Measures, classifies and searches terminated texts of 8-bit and 16-bit characters. Templates in
 * the unnamed namespace hold the loops that both widths share, and the A and W functions
 * instantiate them or, for some 8-bit cases, call the C library. Pointers are tested for null
 * before the first read, and no state is kept between calls.
 */
#include "core/text_functions.h"

#include <cstring>

#include "core/string.h"

namespace {

template <typename Char>
int32_t Length(const Char* text) {
  if (text == nullptr) return 0;
  int32_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

template <typename Char>
bool IsBlank(const Char* text) {
  if (text == nullptr) return true;
  for (; *text != 0; ++text) {
    if (!IsBlankChar(*text)) return false;
  }
  return true;
}

template <typename Char>
bool EndsWithNewline(const Char* text) {
  int32_t length = Length(text);
  // The length test comes first, so that an empty or null text never reads index -1.
  return length == 0 || text[length - 1] == '\r' || text[length - 1] == '\n';
}

// First character of text equal to ch after folding both with fold; the terminator counts,
// as in the C library's character search.
template <typename Char, typename Fold>
const Char* FindFolded(const Char* text, Char ch, Fold fold) {
  if (text == nullptr) return nullptr;
  Char wanted = fold(ch);
  for (;; ++text) {
    // Compared before the end test, so that a search for 0 returns the address of the terminator
    // instead of null.
    if (fold(*text) == wanted) return text;
    if (*text == 0) return nullptr;
  }
}

}  // namespace

int32_t TextLengthA(const char* text) {
  return text ? static_cast<int32_t>(std::strlen(text)) : 0;
}
int32_t TextLengthW(const char16_t* text) {
  return Length(text);
}
bool IsEmptyA(const char* text) {
  return text == nullptr || *text == 0;
}
bool IsEmptyW(const char16_t* text) {
  return text == nullptr || *text == 0;
}
bool IsBlankA(const char* text) {
  return IsBlank(text);
}
bool IsBlankW(const char16_t* text) {
  return IsBlank(text);
}
bool EndsWithNewlineA(const char* text) {
  return EndsWithNewline(text);
}
bool EndsWithNewlineW(const char16_t* text) {
  return EndsWithNewline(text);
}

const char* FindInTextA(const char* text, char ch) {
  return text ? std::strchr(text, ch) : nullptr;
}

const char16_t* FindInTextW(const char16_t* text, char16_t ch) {
  // With a fold that changes nothing the shared loop becomes an exact search.
  return FindFolded(text, ch, [](char16_t c) { return c; });
}

const char* FindInTextNoCaseA(const char* text, char ch) {
  return FindFolded(text, ch, ToLowerCharA);
}

const char16_t* FindInTextNoCaseW(const char16_t* text, char16_t ch) {
  return FindFolded(text, ch, ToLowerCharW);
}

int32_t IndexOfW(const char16_t* text, char16_t ch) {
  // Unlike FindInTextW, a search for 0 finds nothing: the loop stops before it would compare the
  // terminator.
  if (text == nullptr || ch == 0) return -1;
  for (int32_t i = 0; text[i] != 0; ++i) {
    if (text[i] == ch) return i;
  }
  return -1;
}

int32_t LastIndexOfW(const char16_t* text, char16_t ch) {
  int32_t found = -1;
  if (text == nullptr || ch == 0) return found;
  for (int32_t i = 0; text[i] != 0; ++i) {
    // Later matches overwrite earlier ones: for "a/b/c" found becomes 1, then 3.
    if (text[i] == ch) found = i;
  }
  return found;
}

bool ContainsAnyOfW(const char16_t* text, const char16_t* set) {
  if (text == nullptr || IsEmptyW(set)) return false;
  for (; *text != 0; ++text) {
    // Scans set once per character of text, so the cost grows with the product of both lengths.
    if (IndexOfW(set, *text) >= 0) return true;
  }
  return false;
}

// The cursor is a reference, so the caller's own pointer moves. The terminator is not a blank and
// ends the loop.
const char16_t* SkipBlanksW(const char16_t*& cursor) {
  if (cursor == nullptr) return cursor;
  while (IsBlankChar(*cursor)) ++cursor;
  return cursor;
}

int32_t ToUpperAsciiChar(int32_t ch) {
  return ch >= 'a' && ch <= 'z' ? ch - 32 : ch;
}
bool IsBlankChar(int32_t ch) {
  return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
}
bool IsAsciiLetter(int32_t ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

bool IsWordCharW(char16_t ch) {
  return IsAsciiLetter(ch) || (ch >= '0' && ch <= '9') || ch == '_';
}

bool IsWordCharA(uint8_t ch, bool highIsWord) {
  // IsWordCharW accepts ASCII only, so highIsWord alone decides for bytes from 0x80. The unsigned
  // parameter keeps those bytes from turning negative.
  return IsWordCharW(ch) || (highIsWord && ch >= 0x80);
}
