// The ID3v1 genre names come from TagLib. This is the one file of the analysis built with
// exceptions, because TagLib's containers may throw; nothing thrown leaves it.
#include "analysis/genre_names.h"

#include <taglib/id3v1genres.h>

#include <string>

namespace {

constexpr int32_t kGenreCount = 192;

}  // namespace

String GenreNameW(int32_t index) {
  if (index < 0 || index >= kGenreCount) return String();
  std::string name;
  try {
    name = TagLib::ID3v1::genre(index).to8Bit(/*unicode=*/false);
  } catch (...) {
    return String();
  }
  String text;
  FromCodePage(name.data(), static_cast<int32_t>(name.size()), text, kAnsiCodePage);
  return text;
}
