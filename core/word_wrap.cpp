// Word wrapping of String text: line breaks are inserted where a line would exceed the width.
#include "core/string.h"
#include "core/text_functions.h"

namespace {

bool IsLineEnd(int32_t ch) {
  return ch == '\r' || ch == '\n';
}
bool IsSpaceOrTab(int32_t ch) {
  return ch == ' ' || ch == '\t';
}
bool IsBreakChar(int32_t ch) {
  return ch == ' ' || ch == '-' || ch == ';' || ch == '>' || ch == '\t' || ch == '\\';
}

// Finds where the line starting at start must break. Sets pos to where the next line
// starts and returns true when a line break has to be inserted there.
template <typename Char>
bool FindNextBreak(const Char* text, int32_t end, int32_t width, int32_t start, int32_t& pos) {
  if (start >= end) return false;
  int32_t lastBreak = -1;
  for (int32_t i = start; i - start < width; ++i) {
    if (i >= end) {
      pos = end;
      return false;
    }
    if (IsLineEnd(text[i])) {
      // The text's own line end (CR LF or LF CR as one) starts the next line.
      pos = i + 1;
      if (pos < end && IsLineEnd(text[pos]) && text[pos] != text[i]) ++pos;
      return false;
    }
    if (IsBreakChar(text[i])) lastBreak = i + 1;
  }
  int32_t windowEnd = start + width;
  int32_t after = windowEnd < end ? text[windowEnd] : 0;
  int32_t at = (lastBreak < 0 || windowEnd >= end || IsBlankChar(after)) ? windowEnd : lastBreak;
  if (at < end && IsSpaceOrTab(text[at])) {
    ++at;
    // Two blanks after a full stop stay together on the line.
    if (at >= 2 && text[at - 2] == '.' && at < end && IsSpaceOrTab(text[at])) ++at;
  }
  pos = at;
  return at < end && !IsLineEnd(text[at]);
}

// Wraps the characters of text (count of them) through the string's own insert operation.
template <typename Char, typename Insert>
void Wrap(const String& string, int32_t width, int32_t breakCount, Insert insert) {
  if (width <= 0 || width == kToTerminator || breakCount <= 0 || string.IsEmpty()) return;
  auto count = [&string] {
    return static_cast<int32_t>(string.length / static_cast<int32_t>(sizeof(Char)));
  };
  auto text = [&string] { return reinterpret_cast<const Char*>(string.data); };
  int32_t pos = 0;
  while (pos < count()) {
    if (FindNextBreak(text(), count(), width, pos, pos)) {
      insert(pos);
      pos += breakCount;
    }
  }
}

}  // namespace

void String::WordWrapA(int32_t width, const char* lineBreak) {
  int32_t breakBytes = TextLengthA(lineBreak);
  Wrap<char>(*this, width, breakBytes,
             [&](int32_t pos) { ReplaceBytes(pos, 0, lineBreak, breakBytes); });
}

void String::WordWrapW(int32_t width, const char16_t* lineBreak) {
  int32_t breakCount = TextLengthW(lineBreak);
  Wrap<char16_t>(*this, width, breakCount,
                 [&](int32_t pos) { ReplaceW(pos, 0, lineBreak, breakCount); });
}
