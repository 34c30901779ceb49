#include "files/same_place.h"

#include "files/file_ops.h"
#include "files/path.h"

namespace {

// The folder part with its trailing separator ("/m/" of "/m/a.wav"); empty without one.
String FolderPart(const String& path, const String& name) {
  return path.SubstringW(0, path.CountW() - name.CountW());
}

}  // namespace

bool IsSamePlace(const String& a, const String& b) {
  if (a.IsEmpty() || b.IsEmpty()) return false;
  if (a.Equals(b) || IsSameFileW(a, b)) return true;
  String nameA = NameOf(a), nameB = NameOf(b);
  if (nameA.IsEmpty() || !nameA.Equals(nameB)) return false;
  String folderA = FolderPart(a, nameA), folderB = FolderPart(b, nameB);
  return folderA.Equals(folderB) || IsSameFileW(folderA, folderB);
}
