// The search operations of String.
#include <cstring>

#include "core/string.h"
#include "core/text_functions.h"

namespace {

// A view of the string's characters in one width, with the comparison rules of that width.
struct NarrowText {
  using Char = char;
  const char* text;
  int32_t count;
  // Handed to IsWordCharA; FindA sets it from kFindHighIsWord, while the other narrow searches
  // pass false.
  bool highIsWord;
  static char Fold(char ch) { return ToLowerCharA(ch); }
  static char FoldUpper(char ch) { return ToUpperCharA(ch); }
  // The cast keeps bytes above 127 from turning negative where char is signed.
  bool IsWord(char ch) const { return IsWordCharA(static_cast<uint8_t>(ch), highIsWord); }
};

struct WideText {
  using Char = char16_t;
  const char16_t* text;
  int32_t count;
  // Not read in this width; it gives both views the same three-part initialization.
  bool highIsWord;
  static char16_t Fold(char16_t ch) { return ToLowerCharW(ch); }
  static char16_t FoldUpper(char16_t ch) { return ToUpperCharW(ch); }
  bool IsWord(char16_t ch) const { return IsWordCharW(ch); }
};

template <typename Char>
bool InSet(const Char* set, int32_t setCount, Char ch) {
  for (int32_t i = 0; i < setCount; ++i) {
    if (set[i] == ch) return true;
  }
  return false;
}

// Whether the pattern matches the text at pos (or, as a set, contains the character there).
template <typename View>
bool MatchesAt(const View& view, int32_t pos, const typename View::Char* pattern,
               int32_t patternCount, uint32_t flags) {
  // The set test returns before the case and '?' rules are looked at, so characters of a set must
  // match exactly.
  if (flags & String::kFindCharSet) return InSet(pattern, patternCount, view.text[pos]);
  for (int32_t i = 0; i < patternCount; ++i) {
    auto want = pattern[i];
    auto have = view.text[pos + i];
    // A '?' in the pattern accepts whatever stands there; one in the text has no special meaning.
    if ((flags & String::kFindAnyChar) && want == '?') continue;
    if (flags & String::kFindNoCase) {
      want = View::Fold(want);
      have = View::Fold(have);
    }
    if (want != have) return false;
  }
  return true;
}

template <typename View>
bool IsWholeWord(const View& view, int32_t pos, int32_t matchCount) {
  // The start and the end of the text count as word boundaries, so a match that fills the text
  // passes.
  if (pos > 0 && view.IsWord(view.text[pos - 1])) return false;
  int32_t after = pos + matchCount;
  return after >= view.count || !view.IsWord(view.text[after]);
}

// The position of the quote matching the one at pos, searching in the given direction; -1
// when there is none.
template <typename View>
int32_t OtherQuote(const View& view, int32_t pos, int32_t step) {
  for (int32_t i = pos + step; i >= 0 && i < view.count; i += step) {
    if (view.text[i] == '"') return i;
  }
  return -1;
}

template <typename View>
int32_t Search(const View& view, const typename View::Char* pattern, int32_t patternCount,
               int32_t start, uint32_t flags) {
  if (view.count <= 0 || pattern == nullptr || patternCount <= 0) return -1;
  // A set matches one character however many it lists, so its match is 1 long.
  int32_t matchCount = (flags & String::kFindCharSet) ? 1 : patternCount;
  // The last position where the match still fits; staying within it keeps MatchesAt inside the
  // text.
  int32_t last = view.count - matchCount;
  if (last < 0) return -1;
  int32_t step = (flags & String::kFindBackward) ? -1 : 1;
  int32_t pos = start < 0 ? 0 : start;
  // A backward search from beyond the end starts at the last fitting position, while a forward one
  // from there finds nothing.
  if (step < 0 && pos > last) pos = last;
  for (; pos >= 0 && pos <= last; pos += step) {
    // The match is tried before the quote is skipped, so a pattern that begins with a quote can
    // still be found.
    if (MatchesAt(view, pos, pattern, patternCount, flags) &&
        (!(flags & String::kFindWholeWord) || IsWholeWord(view, pos, matchCount))) {
      return (flags & String::kFindEnd) ? pos + matchCount : pos;
    }
    if ((flags & String::kFindSkipQuoted) && view.text[pos] == '"') {
      // Landing on the partner quote lets the loop step go past it: in a"b"b the search for b
      // jumps from 1 to 3 and matches at 4.
      pos = OtherQuote(view, pos, step);
      if (pos < 0) return -1;
    }
  }
  return -1;
}

template <typename View>
int32_t SearchChar(const View& view, typename View::Char ch, int32_t start, uint32_t flags) {
  bool noCase = flags & String::kFindNoCase;
  auto wanted = noCase ? View::FoldUpper(ch) : ch;
  for (int32_t pos = start < 0 ? 0 : start; pos < view.count; ++pos) {
    auto have = noCase ? View::FoldUpper(view.text[pos]) : view.text[pos];
    if (have == wanted) return pos;
    if ((flags & String::kFindSkipQuoted) && have == '"') {
      pos = OtherQuote(view, pos, 1);
      // Leaving the loop instead of returning -1 lets kFindEnd still give the end of the text.
      if (pos < 0) break;
    }
  }
  // Here kFindEnd changes the result of a failed search to the text's length, unlike in Search,
  // where it moves a successful one behind the match.
  return (flags & String::kFindEnd) ? view.count : -1;
}

template <typename View>
int32_t SearchCharReverse(const View& view, typename View::Char ch, int32_t start, uint32_t flags) {
  bool noCase = flags & String::kFindNoCase;
  auto wanted = noCase ? View::FoldUpper(ch) : ch;
  // A start beyond the text becomes the last character, while a negative one finds nothing.
  for (int32_t pos = start >= view.count ? view.count - 1 : start; pos >= 0; --pos) {
    auto have = noCase ? View::FoldUpper(view.text[pos]) : view.text[pos];
    if (have == wanted) return pos;
    // Without a partner pos becomes -1, and the loop step and test end the search.
    if ((flags & String::kFindSkipQuoted) && have == '"') pos = OtherQuote(view, pos, -1);
  }
  return -1;
}

}  // namespace

int32_t String::FindA(const char* text, int32_t bytes, int32_t start, uint32_t flags) const {
  if (bytes == kToTerminator) bytes = TextLengthA(text);
  NarrowText view{TextA(), length, (flags & kFindHighIsWord) != 0};
  return Search(view, text, bytes, start, flags);
}

int32_t String::FindW(const char16_t* text, int32_t count, int32_t start, uint32_t flags) const {
  if (count == kToTerminator) count = TextLengthW(text);
  WideText view{TextW(), CountW(), false};
  return Search(view, text, count, start, flags);
}

int32_t String::FindCharA(char ch, int32_t start, uint32_t flags) const {
  return SearchChar(NarrowText{TextA(), length, false}, ch, start, flags);
}

int32_t String::FindCharW(char16_t ch, int32_t start, uint32_t flags) const {
  return SearchChar(WideText{TextW(), CountW(), false}, ch, start, flags);
}

int32_t String::FindCharReverseA(char ch, int32_t start, uint32_t flags) const {
  return SearchCharReverse(NarrowText{TextA(), length, false}, ch, start, flags);
}

int32_t String::FindCharReverseW(char16_t ch, int32_t start, uint32_t flags) const {
  return SearchCharReverse(WideText{TextW(), CountW(), false}, ch, start, flags);
}

int32_t String::FindAnyOfW(const char16_t* set, int32_t start) const {
  int32_t setCount = TextLengthW(set);
  if (setCount == 0 || start >= CountW()) return -1;
  WideText view{TextW(), CountW(), false};
  return Search(view, set, setCount, start, kFindCharSet);
}

int32_t String::FindFirstNotOfA(const char* set, int32_t start) const {
  const char* text = TextA();
  for (int32_t pos = start < 0 ? 0 : start; pos < length; ++pos) {
    // A zero byte counts as outside the set and is returned, without asking FindInTextA.
    if (text[pos] == 0 || FindInTextA(set, text[pos]) == nullptr) return pos;
  }
  return -1;
}

int32_t String::FindFirstNotOfW(const char16_t* set, int32_t start) const {
  const char16_t* text = TextW();
  // Unlike in the narrow version, a zero unit ends the search and gives -1.
  for (int32_t pos = start < 0 ? 0 : start; pos < CountW() && text[pos] != 0; ++pos) {
    if (IndexOfW(set, text[pos]) < 0) return pos;
  }
  return -1;
}
