/*
 * Cuts 16-bit text at a set of delimiter characters and appends the pieces to the caller's list,
 * returning how many it added.
 */
#include "core/string.h"
#include "core/vector.h"

namespace {

bool IsDelimiter(char16_t ch, const char16_t* delimiters) {
  for (; delimiters && *delimiters; delimiters++) {
    if (*delimiters == ch) return true;
  }
  return false;
}

}  // namespace

int32_t String::SplitW(Vector<String>& list, const char16_t* delimiters) const {
  const char16_t* text = TextW();
  int32_t n = CountW();
  int32_t added = 0;
  int32_t pieceStart = 0;
  // The end counts as a delimiter, so the last piece is added too; the i < n test keeps text[n]
  // unread.
  for (int32_t i = 0; i <= n; i++) {
    if (i < n && !IsDelimiter(text[i], delimiters)) continue;
    // Empty pieces (leading, trailing or doubled delimiters) are not added.
    if (i > pieceStart) {
      list.AddNew()->AssignW(text + pieceStart, i - pieceStart);
      added++;
    }
    pieceStart = i + 1;
  }
  return added;
}
