// String: inserting, deleting, conditional edits, extraction and trimming.
#include <cstring>

#include "core/string.h"
#include "core/string_internal.h"

// ---- Inserting and deleting ----

int32_t String::InsertA(int32_t pos, int32_t removeBytes, const char* text) {
  int32_t bytes = text ? static_cast<int32_t>(std::strlen(text)) : 0;
  // The result counts the inserted bytes, so a pure removal with a null text gives 0 even when
  // bytes went.
  return ReplaceBytes(pos, removeBytes, text, bytes) ? bytes : 0;
}

bool String::InsertW(const char16_t* text, int32_t pos, int32_t maxCount) {
  return ReplaceW(pos, 0, text, TextLength16(text, maxCount));
}

bool String::InsertCharW(char16_t ch, int32_t pos) {
  return ReplaceW(pos, 0, &ch, 1);
}

int32_t String::DeleteW(int32_t pos, int32_t count) {
  int32_t n = CountW();
  if (pos < 0 || pos >= n || count <= 0) return 0;
  // Comparing with n - pos instead of adding pos and count keeps a huge count from overflowing.
  if (count > n - pos) count = n - pos;
  Splice(pos * 2, count * 2, 0);
  // The result is in bytes, two for a removed character, and DropTailW and DropHeadW pass it on as
  // it is.
  return count * 2;
}

int32_t String::DropTailBytes(int32_t n) {
  if (n <= 0 || length <= 0) return 0;
  if (n > length) n = length;
  Splice(length - n, n, 0);
  return n;
}

int32_t String::DropTailW(int32_t n) {
  if (n <= 0) return 0;
  int32_t count = CountW();
  if (n > count) n = count;
  return DeleteW(count - n, n);
}

int32_t String::DropHeadW(int32_t n) {
  return DeleteW(0, n);
}

// ---- Conditional edits ----

bool String::RemovePrefixA(const char* text, int32_t bytes) {
  // The length is settled before the checks, so a null or empty text ends as bytes <= 0 and
  // removes nothing.
  if (bytes == kToTerminator) bytes = text ? static_cast<int32_t>(std::strlen(text)) : 0;
  if (text == nullptr || bytes <= 0 || bytes > length) return false;
  if (std::memcmp(data, text, static_cast<size_t>(bytes)) != 0) return false;
  return Splice(0, bytes, 0);
}

bool String::RemoveSuffixA(const char* text, int32_t bytes) {
  if (bytes == kToTerminator) bytes = text ? static_cast<int32_t>(std::strlen(text)) : 0;
  if (text == nullptr || bytes <= 0 || bytes > length) return false;
  if (std::memcmp(data + length - bytes, text, static_cast<size_t>(bytes)) != 0) return false;
  return DropTailBytes(bytes) > 0;
}

bool String::RemoveSuffixW(const char16_t* text, int32_t count) {
  if (!EndsWithW(text, count)) return false;
  // The text is counted once more because count is a limit that may exceed its real length.
  return DropTailW(TextLength16(text, count)) > 0;
}

namespace {

// Case-insensitive equality of n code units (Latin-1 folding).
bool EqualNoCase(const char16_t* a, const char16_t* b, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    if (ToLowerCharW(a[i]) != ToLowerCharW(b[i])) return false;
  }
  return true;
}

}  // namespace

bool String::RemoveSuffixNoCaseW(const char16_t* text, int32_t count) {
  int32_t n = TextLength16(text, count);
  int32_t have = CountW();
  if (n <= 0 || n > have) return false;
  if (!EqualNoCase(DataW() + have - n, text, n)) return false;
  return DropTailW(n) > 0;
}

bool String::RemovePrefixNoCaseW(const char16_t* text, int32_t count) {
  int32_t n = TextLength16(text, count);
  if (n <= 0 || n > CountW()) return false;
  if (!EqualNoCase(DataW(), text, n)) return false;
  return DeleteW(0, n) > 0;
}

bool String::RemoveLastByteA(char ch) {
  if (length <= 0 || data[length - 1] != ch) return false;
  return DropTailBytes(1) > 0;
}

bool String::RemoveLastCharW(char16_t ch) {
  int32_t n = CountW();
  if (n <= 0 || DataW()[n - 1] != ch) return false;
  return DropTailW(1) > 0;
}

bool String::RemoveFirstCharInW(const char16_t* set) {
  if (CountW() <= 0 || !InSetW(set, DataW()[0])) return false;
  return DeleteW(0, 1) > 0;
}

bool String::PrependByteA(char ch) {
  if (length > 0 && data[0] == ch) return false;
  return ReplaceBytes(0, 0, &ch, 1);
}

bool String::AppendLineBreakA() {
  // A lone CR or LF at the end counts as a line break, while an empty string still gets one.
  if (length > 0 && (data[length - 1] == '\r' || data[length - 1] == '\n')) return false;
  return ReplaceBytes(length, 0, "\r\n", 2);
}

bool String::StripQuotesW(char16_t ch) {
  int32_t n = CountW();
  if (n < 1 || DataW()[0] != ch || DataW()[n - 1] != ch) return false;
  // A single quote character is both the first and the last, so it is dropped once and the string
  // becomes empty.
  if (n == 1) return DropTailW(1) > 0;
  return KeepRangeW(1, n - 2);
}

// ---- Extraction ----

bool String::MidW(String& out, int32_t count, int32_t start) const {
  int32_t n = CountW();
  // A negative start moves to 0 without shortening count: 3 characters from -2 of "abcdef" are
  // "abc".
  if (start < 0) start = 0;
  if (start > n) start = n;
  if (count > n - start) count = n - start;
  if (count <= 0) {
    out.Clear();
    return false;
  }
  if (&out == this) return out.KeepRangeW(start, count);
  out.AssignW(DataW() + start, count);
  return true;
}

String String::SubstringW(int32_t pos, int32_t count) const {
  String piece;
  MidW(piece, count, pos);
  return piece;
}

bool String::ExtractW(String& out, int32_t pos, int32_t count) {
  // The piece is built apart and moved to out last, so that deleting from this string cannot
  // disturb it.
  String piece;
  if (!MidW(piece, count, pos)) {
    out.Clear();
    return false;
  }
  // Position and count repeat the clamping of MidW, so exactly the copied characters are removed:
  // position 4, count 9 on "abcdef" takes and deletes 2.
  DeleteW(pos < 0 ? 0 : pos, piece.CountW());
  out.MoveFrom(piece);
  return true;
}

bool String::KeepRangeA(int32_t pos, int32_t bytes) {
  if (pos < 0) pos = 0;
  if (pos > length) pos = length;
  if (bytes > length - pos) bytes = length - pos;
  if (bytes < 0) bytes = 0;
  // The result tells whether the string changed, so keeping the whole of it gives false.
  if (pos == 0 && bytes == length) return false;
  if (pos == 0) return DropTailBytes(length - bytes) > 0;
  // Source and target overlap when more than pos bytes are kept, which memmove allows and memcpy
  // does not.
  std::memmove(data, data + pos, static_cast<size_t>(bytes));
  SetLength(bytes);
  return true;
}

bool String::KeepRangeW(int32_t pos, int32_t count) {
  int32_t n = CountW();
  if (pos < 0) pos = 0;
  if (pos > n) pos = n;
  if (count > n - pos) count = n - pos;
  if (count < 0) count = 0;
  // The limits are applied in characters before doubling, so a count such as INT32_MAX cannot
  // overflow here.
  return KeepRangeA(pos * 2, count * 2);
}

// ---- Taking pieces off the front ----

char16_t String::TakeFirstCharW() {
  if (CountW() <= 0) return 0;
  char16_t ch = DataW()[0];
  DeleteW(0, 1);
  return ch;
}

bool String::TakeLineW(String& out) {
  if (&out == this) return false;
  int32_t n = CountW();
  // An empty line is a different result from the end of the text: it gives true with out empty.
  if (n <= 0) {
    out.Clear();
    return false;
  }
  const char16_t* text = DataW();
  int32_t end = 0;
  while (end < n && text[end] != u'\r' && text[end] != u'\n' && text[end] != 0) ++end;
  int32_t next = end;
  if (next < n) {
    char16_t first = text[next++];
    // CR LF and LF CR are one line end; a zero unit ends the line on its own.
    char16_t pair = first == u'\r' ? u'\n' : first == u'\n' ? u'\r' : 0;
    if (pair != 0 && next < n && text[next] == pair) ++next;
  }
  // text points into this string's buffer, so the line is copied out before the delete shifts it.
  // From "ab\r\ncd", end is 2 and next is 4, which leaves "cd".
  out.AssignW(text, end);
  DeleteW(0, next);
  return true;
}

bool String::SplitAtCharW(String& out, char16_t ch) {
  if (&out == this) return false;
  int32_t n = CountW();
  for (int32_t i = 0; i < n; ++i) {
    if (DataW()[i] == ch) {
      out.AssignW(DataW(), i);
      DeleteW(0, i + 1);
      return true;
    }
  }
  // Without ch the whole text goes to out with false, so a loop over "a,b" gets "a" with true and
  // then "b" with false.
  out.MoveFrom(*this);
  return false;
}

String String::TakeQuotedW(char16_t quote, int32_t index) {
  String content;
  int32_t n = CountW();
  if (index < 0 || index >= n || DataW()[index] != quote) return content;
  const char16_t* text = DataW();
  int32_t i = index + 1;
  int32_t start = i;  // the current run of plain characters
  // With ' as the quote, 'a''b'c at index 0 appends a' and then b', drops the closing quote and
  // returns a'b, leaving c in the string.
  while (i < n) {
    if (text[i] != quote) {
      ++i;
      continue;
    }
    content.AppendW(text + start, i + 1 - start);  // the run and one quote
    if (i + 1 < n && text[i + 1] == quote) {       // a doubled quote stands for one
      i += 2;
      start = i;
      continue;
    }
    content.DropTailW(1);  // the closing quote
    start = ++i;
    DeleteW(index, i - index);
    return content;
  }
  // Without a closing quote the rest of the string is taken.
  content.AppendW(text + start, n - start);
  DeleteW(index, n - index);
  return content;
}

// ---- Trimming ----

int32_t String::TrimLeftA(const char* set) {
  if (set == nullptr) return 0;
  // strchr also finds the terminator of the set, so a zero byte has to be ruled out first or it
  // would be trimmed.
  int32_t k = 0;
  while (k < length && data[k] != 0 && std::strchr(set, data[k])) ++k;
  if (k > 0) Splice(0, k, 0);
  return k;
}

int32_t String::TrimRightA(const char* set) {
  if (set == nullptr) return 0;
  int32_t k = 0;
  while (k < length && data[length - 1 - k] != 0 && std::strchr(set, data[length - 1 - k])) ++k;
  return DropTailBytes(k);
}

int32_t String::TrimLeftW(const char16_t* set) {
  int32_t n = CountW();
  int32_t k = 0;
  while (k < n && InSetW(set, DataW()[k])) ++k;
  DeleteW(0, k);
  return k;
}

int32_t String::TrimRightW(const char16_t* set) {
  int32_t n = CountW();
  int32_t k = 0;
  while (k < n && InSetW(set, DataW()[n - 1 - k])) ++k;
  DropTailW(k);
  return k;
}

// The first trims bring the quotes to the ends, where StripQuotesW looks for them; the second ones
// remove what stood just inside the quotes.
void String::TrimUnquoteW() {
  TrimLeftW();
  TrimRightW();
  StripQuotesW(u'"');
  TrimLeftW();
  TrimRightW();
}
