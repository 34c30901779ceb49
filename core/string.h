// String: the one text and byte-buffer type. One object holds 8-bit text (suffix A), 16-bit
// UTF-16LE text (suffix W) or plain bytes (no suffix); it does not record which. Lengths and
// capacities are in bytes; two zero bytes always follow the text when a buffer exists.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

template <class T>
class Vector;

// A count or length of this value passed with a text means "up to the terminator".
constexpr int32_t kToTerminator = 2147483647;

// Code pages understood by FromCodePage and ToCodePage.
constexpr int32_t kAnsiCodePage = -1;
constexpr int32_t kCodePageUtf16Le = 1200;
constexpr int32_t kCodePageUtf16Be = 1201;
constexpr int32_t kCodePageUtf7 = 65000;
constexpr int32_t kCodePageUtf8 = 65001;

// Shared read-only empty texts handed out for strings without a buffer.
extern const char kEmptyTextA[1];
extern const char16_t kEmptyTextW[1];

// Space, CR, LF and tab: the default set of the trimming operations.
extern const char kBlanksA[];
extern const char16_t kBlanksW[];

class String {
 public:
  char* data = nullptr;  // heap buffer (C heap), or null when empty and owning nothing
  int32_t length = 0;    // bytes in use
  int32_t capacity = 0;  // bytes allocated, including the two terminator bytes

  String() = default;
  String(const char* text, int32_t bytes = kToTerminator) { AssignA(text, bytes); }
  String(const char16_t* text, int32_t count = kToTerminator) { AssignW(text, count); }
  String(const String& other) { AssignA(other); }
  String(String&& other) noexcept { MoveFrom(other); }
  String& operator=(const String& other) {
    AssignA(other);
    return *this;
  }
  String& operator=(String&& other) noexcept {
    if (this != &other) MoveFrom(other);
    return *this;
  }
  ~String() { Clear(); }

  bool operator==(const String& other) const { return Equals(other); }

  // ---- Views of the text. A string without a buffer reads as the shared empty text. ----
  const char* TextA() const { return data ? data : kEmptyTextA; }
  const char16_t* TextW() const {
    return data ? reinterpret_cast<const char16_t*>(data) : kEmptyTextW;
  }
  char16_t* DataW() const { return reinterpret_cast<char16_t*>(data); }  // may be null
  int32_t CountW() const { return length / 2; }                          // characters
  bool IsEmpty() const { return length <= 0; }

  // ---- Memory primitives ----
  // Makes the string n bytes long (new bytes uninitialised); n <= 0 frees the buffer.
  // Returns the buffer; running out of memory is fatal.
  char* SetLength(int32_t n);
  // As SetLength, but returns null and leaves the string unchanged when memory runs out.
  char* TrySetLength(int32_t n);
  // As SetLength, but the buffer becomes exactly n + 2 bytes.
  char* SetExactLength(int32_t n);
  // Removes removeBytes at pos and opens insertBytes uninitialised bytes there; false (and no
  // change) for a position outside 0..length or an edit that does nothing.
  bool Splice(int32_t pos, int32_t removeBytes, int32_t insertBytes);
  // Splice, then copies textBytes bytes of text into the gap (a null text inserts nothing).
  bool ReplaceBytes(int32_t pos, int32_t removeBytes, const void* text, int32_t textBytes);
  // ReplaceBytes in characters; count may be kToTerminator.
  bool ReplaceW(int32_t pos, int32_t removeCount, const char16_t* text, int32_t count);
  // Takes ownership of a C-heap buffer of bytes bytes (reallocated to add the terminator);
  // bytes < 1 frees it and leaves the string empty.
  void Adopt(void* buffer, int32_t bytes);
  // Takes other's buffer; other becomes empty.
  void MoveFrom(String& other);
  // Frees the buffer; all three fields become 0.
  void Clear();

  // ---- Construction and assignment ----
  void AssignA(const char* text, int32_t bytes = kToTerminator);
  void AssignA(const String& other);                   // copies the bytes, whatever their kind
  void AssignBoundedA(const char* text, int32_t max);  // stops early at a zero byte
  void AssignW(const char16_t* text, int32_t count = kToTerminator);
  // Copies count code units with their two bytes exchanged; the string's own buffer swaps in
  // place.
  void AssignSwappedW(const char16_t* text, int32_t count = kToTerminator);
  void AssignExact(const String& other);  // no spare room in the buffer
  void AssignExactA(const char* text, int32_t bytes = kToTerminator);
  // The concatenation of a null-terminated list of 8-bit texts.
  void AssignConcatA(const char* const* list);
  void NarrowFromW(const String& wide);  // low byte of every code unit
  void NarrowInPlace();
  void WidenInPlace();  // every byte becomes a code unit with a zero high byte
  void SwapBytes();     // exchanges the two bytes of every complete code unit

  // ---- Appending ----
  void AppendA(const char* text, int32_t bytes = kToTerminator);
  void AppendA(const String& other);
  void AppendW(const char16_t* text, int32_t count = kToTerminator);
  void AppendW(const String& other);  // other's characters (an odd trailing byte is left out)
  void AppendCharW(char16_t ch);
  void AppendIntA(int32_t value);
  // Appends a null-terminated list of 16-bit texts with one resize.
  void AppendListArrayW(const char16_t* const* list);
  // AppendListW(a, b, c): the same for the arguments (a trailing nullptr is allowed).
  template <class... Rest>
  void AppendListW(const char16_t* first, Rest... rest) {
    const char16_t* list[] = {first, rest..., nullptr};
    AppendListArrayW(list);
  }

  // ---- Inserting and deleting (A in bytes, W in characters) ----
  // Replaces removeBytes bytes at pos with a terminated 8-bit text; returns the bytes inserted.
  int32_t InsertA(int32_t pos, int32_t removeBytes, const char* text);
  // Inserts up to maxCount code units of text at pos, stopping at a zero unit.
  bool InsertW(const char16_t* text, int32_t pos, int32_t maxCount = kToTerminator);
  bool InsertCharW(char16_t ch, int32_t pos);
  // Each clamps to the string and returns the number of bytes removed.
  int32_t DeleteW(int32_t pos, int32_t count);
  int32_t DropTailBytes(int32_t n);
  int32_t DropTailW(int32_t n);
  int32_t DropHeadW(int32_t n);

  // ---- Conditional edits; each returns whether it changed the string ----
  bool RemovePrefixA(const char* text, int32_t bytes = kToTerminator);
  bool RemoveSuffixA(const char* text, int32_t bytes = kToTerminator);
  bool RemoveSuffixW(const char16_t* text, int32_t count = kToTerminator);
  bool RemoveSuffixNoCaseW(const char16_t* text, int32_t count = kToTerminator);
  bool RemovePrefixNoCaseW(const char16_t* text, int32_t count = kToTerminator);
  bool RemoveLastByteA(char ch);
  bool RemoveLastCharW(char16_t ch);
  bool RemoveFirstCharInW(const char16_t* set);
  bool PrependByteA(char ch);  // unless the first byte already is ch
  bool AppendLineBreakA();     // "\r\n" unless the text already ends with CR or LF
  bool StripQuotesW(char16_t ch);

  // ---- Extraction ----
  // Copies count characters from start into out (clamped); out may be this string. An empty
  // result clears out and returns false.
  bool MidW(String& out, int32_t count, int32_t start) const;
  String SubstringW(int32_t pos, int32_t count) const;
  // MidW, then removes that range from this string.
  bool ExtractW(String& out, int32_t pos, int32_t count);
  // Keep only the given range.
  bool KeepRangeA(int32_t pos, int32_t bytes);
  bool KeepRangeW(int32_t pos, int32_t count);

  // ---- Taking pieces off the front (16-bit) ----
  char16_t TakeFirstCharW();  // 0 when empty
  // Moves the first line into out and removes it with its line end (CR LF and LF CR count as
  // one). Returns false, with out cleared, when the string was empty.
  bool TakeLineW(String& out);
  // Moves the text before the first ch into out and drops the ch; without ch the whole string
  // moves. Returns whether ch was found.
  bool SplitAtCharW(String& out, char16_t ch);
  // When the character at index is quote, returns the quoted text (doubled quotes collapsed)
  // and removes the quoted section; otherwise an empty result and no change.
  String TakeQuotedW(char16_t quote, int32_t index);

  // ---- Trimming; each returns how many characters it removed ----
  int32_t TrimLeftA(const char* set = kBlanksA);
  int32_t TrimRightA(const char* set = kBlanksA);
  int32_t TrimLeftW(const char16_t* set = kBlanksW);
  int32_t TrimRightW(const char16_t* set = kBlanksW);
  void TrimUnquoteW();  // trims, strips double quotes, trims again

  // ---- Access; positions outside the string give 0 or null ----
  char ByteAtA(int32_t pos) const;
  char16_t CharAtW(int32_t pos) const;
  char* PointerAtA(int32_t pos) const;
  char16_t* PointerAtW(int32_t pos) const;
  // The address of a byte; a position outside the string is an internal fatal error.
  char* ByteRef(int32_t pos) const;
  // Copies min(length, max) bytes without a terminator; false when nothing was copied.
  bool CopyTo(void* buffer, int32_t max) const;
  // After foreign code wrote a terminated 16-bit text into the buffer: sets length from it and
  // returns the character count.
  int32_t SyncLengthW();

  // ---- Comparison and classification ----
  bool Equals(const String& other) const;
  bool EqualsW(const char16_t* text) const;
  bool EqualsNoCaseW(const char16_t* text) const;
  // Three-way case-insensitive comparison of min(count, CountW()) + 1 characters.
  int32_t CompareNoCaseW(const char16_t* text, int32_t count = kToTerminator) const;
  bool StartsWithW(const char16_t* text, int32_t count = kToTerminator) const;
  bool EndsWithW(const char16_t* text, int32_t count = kToTerminator) const;
  bool ContainsCharW(char16_t ch) const;
  bool IsAsciiW() const;
  int32_t ToLowerW();  // lower-cases up to the first zero unit; returns the characters changed

  // --- Search, numbers, formatting and wrapping (declared by their own files' owner) ---
  // Flags of the searches. Positions are bytes for A and characters for W; -1 is not found.
  static constexpr uint32_t kFindNoCase = 1;             // A: ASCII letters; W: Latin-1 letters
  static constexpr uint32_t kFindWholeWord = 2;          // no word character just before or after
  static constexpr uint32_t kFindAnyChar = 4;            // "?" in the text matches any character
  static constexpr uint32_t kFindSkipQuoted = 0x10;      // text between double quotes is skipped
  static constexpr uint32_t kFindBackward = 0x20;        // from start towards the beginning
  static constexpr uint32_t kFindEnd = 0x2000;           // position after the match (FindChar:
                                                         // the length when absent)
  static constexpr uint32_t kFindCharSet = 0x4000;       // text is a set of characters
  static constexpr uint32_t kFindHighIsWord = 0x100000;  // with kFindWholeWord: bytes >= 0x80
                                                         // are word characters
  // Where text (bytes or count long; kToTerminator measures it) occurs from start.
  int32_t FindA(const char* text, int32_t bytes = kToTerminator, int32_t start = 0,
                uint32_t flags = 0) const;
  int32_t FindW(const char16_t* text, int32_t count = kToTerminator, int32_t start = 0,
                uint32_t flags = 0) const;
  // First ch at or after start (flags kFindNoCase, kFindSkipQuoted, kFindEnd).
  int32_t FindCharA(char ch, int32_t start = 0, uint32_t flags = 0) const;
  int32_t FindCharW(char16_t ch, int32_t start = 0, uint32_t flags = 0) const;
  // Last ch at or before start, clamped to the last character (kFindNoCase, kFindSkipQuoted).
  int32_t FindCharReverseA(char ch, int32_t start = kToTerminator, uint32_t flags = 0) const;
  int32_t FindCharReverseW(char16_t ch, int32_t start = kToTerminator, uint32_t flags = 0) const;
  // First character that occurs in set; -1 for an empty set.
  int32_t FindAnyOfW(const char16_t* set, int32_t start = 0) const;
  // First character that does not occur in set (the W form stops at a zero unit).
  int32_t FindFirstNotOfA(const char* set, int32_t start = 0) const;
  int32_t FindFirstNotOfW(const char16_t* set, int32_t start = 0) const;

  // The text's leading integer: optional sign, then digits; blanks are not skipped, no digits
  // give 0.
  int32_t ToIntW() const;
  // Reads an optional sign and digits at index and moves index past them; -2147483648 when
  // index is outside the string.
  int32_t ParseIntAtW(int32_t& index) const;
  // Reads "first separator second" from index, blanks allowed around each part; true only when
  // both numbers and the separator were there.
  bool ParsePairW(int32_t& first, int32_t& second, char16_t separator, int32_t index = 0) const;
  // Decimal text of value; FormatIntW adds thousands separators (12,345).
  static String FromInt64W(int64_t value);
  static String FormatIntW(int64_t value);
  // Inserts "," separators into the first number of the text (after removing every comma);
  // numbers of fewer than 5 digits (4 with fourDigits) stay as they are.
  void AddThousandsW(bool fourDigits);

  // printf-style formatting (core/text_format.h describes the formats). The text is made in a
  // working buffer of kFormatBufferChars characters and cut at one less. The results give the
  // length (AssignFormatA) or the characters appended.
  static constexpr int32_t kFormatBufferChars = 65536;
  static String FormatA(const char* format, ...);
  static String FormatW(const char16_t* format, ...);
  int32_t AssignFormatA(const char* format, ...);
  int32_t AppendFormatA(const char* format, ...);
  int32_t AppendFormatW(const char16_t* format, ...);
  int32_t AppendVFormatA(const char* format, va_list args);
  int32_t AppendVFormatW(const char16_t* format, va_list args);

  // Inserts lineBreak wherever a line would exceed width columns, preferring the position after
  // a space, "-", ";", ">", tab or backslash; the text's own line ends start new lines.
  void WordWrapA(int32_t width, const char* lineBreak);
  void WordWrapW(int32_t width, const char16_t* lineBreak);

  // --- Splitting into a Vector (declared by the containers' owner) ---
  // Adds the pieces between the delimiter characters to list, leaving out empty pieces;
  // returns how many were added.
  int32_t SplitW(Vector<String>& list, const char16_t* delimiters) const;

 private:
  char* Resize(int32_t n, bool fatal);
  bool Grow(int32_t n);
};

// Latin-1 case folding of one 16-bit character, and ASCII folding of one byte.
char16_t ToUpperCharW(char16_t ch);
char16_t ToLowerCharW(char16_t ch);
char ToUpperCharA(char ch);
char ToLowerCharA(char ch);

// Case-insensitive three-way comparison (-1, 0, 1) of two texts with explicit counts, as the
// whole-string comparisons use it (Latin-1 folding, then code-unit order).
int32_t CompareTextNoCaseW(const char16_t* a, int32_t aCount, const char16_t* b, int32_t bCount);

// Converts 8-bit text in codePage to 16-bit text in out; false (out cleared) on failure.
// An empty input gives an empty out and true.
bool FromCodePage(const char* text, int32_t bytes, String& out, int32_t codePage);
// Converts 16-bit text to codePage in out; defaultChar (may be null) replaces characters the
// code page lacks. False (out cleared) on failure.
bool ToCodePage(const char16_t* text, int32_t count, String& out, int32_t codePage,
                const char* defaultChar, bool noBestFit);
