#include "files/partial_name.h"

#include <string>

namespace {

bool AllDigits(const std::u16string& text) {
  if (text.empty()) return false;
  for (char16_t c : text)
    if (c < u'0' || c > u'9') return false;
  return true;
}

}  // namespace

bool IsPartialOutputName(const String& name) {
  std::u16string text(name.TextW(), name.CountW());
  if (text.size() < 2 || text[0] != u'.') return false;
  // Letter case as written: the run writes these names itself.
  std::u16string rest;
  if (text.size() > 4 && (text.compare(text.size() - 4, 4, u".mp3") == 0 ||
                          text.compare(text.size() - 4, 4, u".wav") == 0))
    rest = text.substr(0, text.size() - 4);
  else
    return false;
  // ".N" of a FLAC decode's other name, then "-N" of a partial MP3's other name.
  size_t dot = rest.rfind(u'.');
  if (dot != std::u16string::npos && AllDigits(rest.substr(dot + 1))) rest.resize(dot);
  size_t dash = rest.rfind(u'-');
  if (dash != std::u16string::npos && AllDigits(rest.substr(dash + 1))) rest.resize(dash);
  constexpr std::u16string_view kPartial = u".partial";
  return rest.size() > kPartial.size() + 1 &&
         rest.compare(rest.size() - kPartial.size(), kPartial.size(), kPartial) == 0;
}
