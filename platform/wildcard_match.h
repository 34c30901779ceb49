// The wildcard matching of the directory search, shared by its Linux and Windows forms: the
// texts come folded to one case, as code units or code points of the system's names.
#pragma once

#include <cstddef>

namespace platform {

// "*" matches any run and "?" one element of name; pattern is read up to patternSize.
template <class Text>
bool MatchFolded(const Text& name, const Text& pattern, size_t patternSize) {
  size_t n = 0, p = 0, starP = Text::npos, starN = 0;
  while (n < name.size()) {
    if (p < patternSize && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++n;
      ++p;
    } else if (p < patternSize && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != Text::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < patternSize && pattern[p] == '*') ++p;
  return p == patternSize;
}

// MatchFolded of the whole pattern, where "x.*" also names "x", and "*." the names without an
// extension.
template <class Text>
bool MatchPattern(const Text& name, const Text& pattern) {
  const size_t size = pattern.size();
  if (MatchFolded(name, pattern, size)) return true;
  if (size >= 2 && pattern[size - 2] == '.' && pattern[size - 1] == '*')
    return MatchFolded(name, pattern, size - 2);
  if (size >= 1 && pattern[size - 1] == '.' && name.find('.') == Text::npos)
    return MatchFolded(name, pattern, size - 1);
  return false;
}

}  // namespace platform
