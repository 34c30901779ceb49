// String: access, comparison, classification and the Latin-1 case folding.
#include <cstring>

#include "core/fatal.h"
#include "core/string.h"
#include "core/string_internal.h"

// ---- Case folding: Latin-1 letters only, without the system's tables ----

char16_t ToUpperCharW(char16_t ch) {
  if (ch >= u'a' && ch <= u'z') return static_cast<char16_t>(ch - 32);
  // 0xF7 is the division sign, which sits among the lower-case letters and has no upper case;
  // 0xDF, the sharp s, lies below the range and stays as it is.
  if (ch >= 0xE0 && ch <= 0xFE && ch != 0xF7) return static_cast<char16_t>(ch - 32);
  // The upper case of 0xFF lies outside Latin-1, so subtracting 32 would give 0xDF, a different
  // letter.
  if (ch == 0xFF) return 0x178;
  return ch;
}

char16_t ToLowerCharW(char16_t ch) {
  if (ch >= u'A' && ch <= u'Z') return static_cast<char16_t>(ch + 32);
  // 0xD7 is the multiplication sign, so it must not turn into 0xF7, the division sign.
  if (ch >= 0xC0 && ch <= 0xDE && ch != 0xD7) return static_cast<char16_t>(ch + 32);
  if (ch == 0x178) return 0xFF;
  return ch;
}

char ToUpperCharA(char ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch;
}

char ToLowerCharA(char ch) {
  return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch;
}

int32_t CompareTextNoCaseW(const char16_t* a, int32_t aCount, const char16_t* b, int32_t bCount) {
  int32_t n = aCount < bCount ? aCount : bCount;
  for (int32_t i = 0; i < n; ++i) {
    char16_t x = ToLowerCharW(a[i]);
    char16_t y = ToLowerCharW(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // Equal over the common part, the shorter text orders first: "ab" against "abc" gives -1.
  return aCount == bCount ? 0 : aCount < bCount ? -1 : 1;
}

// ---- Access ----

char String::ByteAtA(int32_t pos) const {
  // Outside the string the result is 0, which a stored zero byte gives too, so a caller that must
  // tell them apart checks pos itself.
  return pos >= 0 && pos < length ? data[pos] : 0;
}

char16_t String::CharAtW(int32_t pos) const {
  return pos >= 0 && pos < CountW() ? DataW()[pos] : 0;
}

char* String::PointerAtA(int32_t pos) const {
  return pos >= 0 && pos < length ? data + pos : nullptr;
}

char16_t* String::PointerAtW(int32_t pos) const {
  return pos >= 0 && pos < CountW() ? DataW() + pos : nullptr;
}

char* String::ByteRef(int32_t pos) const {
  // Unlike PointerAtA, a position outside the text is a fatal error here and not a null result.
  if (pos < 0 || pos >= length) InternalFatalError("vx_core", 20189);
  return data + pos;
}

bool String::CopyTo(void* buffer, int32_t max) const {
  int32_t n = length < max ? length : max;
  // No terminator is added, and false means that nothing was copied; a text longer than max is cut
  // and still gives true.
  if (buffer == nullptr || n <= 0) return false;
  std::memcpy(buffer, data, static_cast<size_t>(n));
  return true;
}

int32_t String::SyncLengthW() {
  if (data == nullptr) return 0;
  // The length is found again from the first zero unit; capping the count at (capacity - 2) / 2
  // leaves two bytes for the terminator written below.
  int32_t count = TextLength16(DataW(), (capacity - 2) / 2);
  length = count * 2;
  data[length] = 0;
  data[length + 1] = 0;
  return count;
}

// ---- Comparison and classification ----

bool String::Equals(const String& other) const {
  return length == other.length &&
         std::memcmp(TextA(), other.TextA(), static_cast<size_t>(length)) == 0;
}

bool String::EqualsW(const char16_t* text) const {
  int32_t n = CountW();
  // Counting up to n + 1 units is enough to see that the text is longer: against a string of 3,
  // "abcdef" counts as 4 and is refused.
  if (TextLength16(text, n + 1) != n) return false;
  return n == 0 || std::memcmp(data, text, static_cast<size_t>(n) * 2) == 0;
}

bool String::EqualsNoCaseW(const char16_t* text) const {
  int32_t n = CountW();
  if (TextLength16(text, n + 1) != n) return false;
  return CompareTextNoCaseW(TextW(), n, text ? text : kEmptyTextW, n) == 0;
}

int32_t String::CompareNoCaseW(const char16_t* text, int32_t count) const {
  int32_t n = CountW();
  if (count <= 0) return n == 0 ? 0 : 1;
  if (text == nullptr) text = kEmptyTextW;
  if (data == nullptr) return text[0] != 0 ? -1 : 0;
  // The terminators take part, so that a proper prefix orders first. The text is read no
  // further than its own terminator.
  int32_t span = (count < n ? count : n) + 1;
  // With "ab" against "abc" and count 3, both spans are 3, so the zero unit of "ab" meets 'c' and
  // the result is -1.
  int32_t textSpan = TextLength16(text, span) + 1;
  return CompareTextNoCaseW(TextW(), span, text, textSpan < span ? textSpan : span);
}

bool String::StartsWithW(const char16_t* text, int32_t count) const {
  int32_t n = TextLength16(text, count);
  if (n <= 0 || n > CountW()) return false;
  return std::memcmp(data, text, static_cast<size_t>(n) * 2) == 0;
}

bool String::EndsWithW(const char16_t* text, int32_t count) const {
  int32_t n = TextLength16(text, count);
  int32_t have = CountW();
  if (n <= 0 || n > have) return false;
  return std::memcmp(DataW() + have - n, text, static_cast<size_t>(n) * 2) == 0;
}

bool String::ContainsCharW(char16_t ch) const {
  int32_t n = CountW();
  for (int32_t i = 0; i < n; ++i) {
    if (DataW()[i] == ch) return true;
  }
  return false;
}

bool String::IsAsciiW() const {
  int32_t n = CountW();
  for (int32_t i = 0; i < n; ++i) {
    if (DataW()[i] > 127) return false;
  }
  return true;
}

int32_t String::ToLowerW() {
  int32_t n = CountW();
  int32_t changed = 0;
  // A zero unit inside the string ends the work, so characters after it keep their case.
  for (int32_t i = 0; i < n && DataW()[i] != 0; ++i) {
    char16_t lower = ToLowerCharW(DataW()[i]);
    if (lower != DataW()[i]) {
      DataW()[i] = lower;
      ++changed;
    }
  }
  return changed;
}
