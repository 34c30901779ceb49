#pragma once

#include <cstdint>

// Functions on plain terminated texts. All are null-safe: a null pointer is the empty text.

int32_t TextLengthA(const char* text);
int32_t TextLengthW(const char16_t* text);
bool IsEmptyA(const char* text);
bool IsEmptyW(const char16_t* text);
// Only space, tab, CR and LF, or empty.
bool IsBlankA(const char* text);
bool IsBlankW(const char16_t* text);
// Last character CR or LF; true for an empty text.
bool EndsWithNewlineA(const char* text);
bool EndsWithNewlineW(const char16_t* text);

// First occurrence of ch, or null (as the C library's character search).
const char* FindInTextA(const char* text, char ch);
const char16_t* FindInTextW(const char16_t* text, char16_t ch);
// The same ignoring case: ASCII letters for A, Latin-1 letters for W.
const char* FindInTextNoCaseA(const char* text, char ch);
const char16_t* FindInTextNoCaseW(const char16_t* text, char16_t ch);
// Position of the first or last ch, or -1.
int32_t IndexOfW(const char16_t* text, char16_t ch);
int32_t LastIndexOfW(const char16_t* text, char16_t ch);
// Whether any character of text occurs in set.
bool ContainsAnyOfW(const char16_t* text, const char16_t* set);
// Moves the cursor past tab, LF, CR and space; returns it.
const char16_t* SkipBlanksW(const char16_t*& cursor);

int32_t ToUpperAsciiChar(int32_t ch);
// Tab, LF, CR or space.
bool IsBlankChar(int32_t ch);
// ASCII letters, digits and underscore; bytes 0x80 to 0xFF too when highIsWord is set.
bool IsWordCharA(uint8_t ch, bool highIsWord);
bool IsWordCharW(char16_t ch);
bool IsAsciiLetter(int32_t ch);

// Flags of ParseIntA / ParseIntW.
enum ParseIntFlags : uint32_t {
  kParseSkipLeadingBlanks = 1,
  kParseSkipTrailingBlanks = 2,
  kParseNoSign = 4,
  kParseMissingIsMin = 8,      // no digits gives -2147483648 instead of 0
  kParseTrailingComma = 0x10,  // consumes one comma after the number
  kParseDigitCommas = 0x20,    // commas between digits are skipped
};

// Reads an integer at the cursor and moves the cursor past what was read. Accumulates in 32
// bits without an overflow check. Without digits the cursor stays after any skipped blanks
// and sign, and the result is 0 (or -2147483648 with kParseMissingIsMin).
int32_t ParseIntA(const char*& cursor, uint32_t flags = 0);
int32_t ParseIntW(const char16_t*& cursor, uint32_t flags = 0);
