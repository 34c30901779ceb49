/*
 * Takes path texts apart and puts them together by searching for separators, mostly from the end;
 * only ShortPath asks the system. The style picks the separator and decides whether drives and
 * servers count. MakeAbsolute uses up only the leading ".." of a relative path, so a caller that
 * wants the others gone as well runs NormalizeDots on the result.
 */
#include "files/path.h"

#include <vector>

#include "files/path_text.h"
#include "platform/file.h"

namespace {

bool IsAsciiLetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// "X:" at the start of text.
bool HasDrive(const String& text) {
  return IsAsciiLetter(text.CharAtW(0)) && text.CharAtW(1) == u':';
}

int32_t LastIndexOf(const String& text, char16_t ch, int32_t end) {
  // The position end itself is not searched, which lets FolderOf stop before a ";".
  for (int32_t i = end - 1; i >= 0; --i)
    if (text.CharAtW(i) == ch) return i;
  return -1;
}

int32_t FirstIndexOf(const String& text, char16_t ch) {
  for (int32_t i = 0; i < text.CountW(); ++i)
    if (text.CharAtW(i) == ch) return i;
  return -1;
}

// The first ";" that is not inside double quotes, or the end of the text.
int32_t ListEnd(const String& text) {
  bool quoted = false;
  for (int32_t i = 0; i < text.CountW(); ++i) {
    char16_t c = text.CharAtW(i);
    // In "a;b";c with its quotes the result is 5, the second semicolon. A quote that is never
    // closed hides every later one.
    if (c == u'"') quoted = !quoted;
    if (c == u';' && !quoted) return i;
  }
  return text.CountW();
}

// Drops the last folder of an absolute base; false when it has none to lose. A drive or "/"
// root stays a root (and counts as having lost one), a network base stops at "\\server".
bool LoseLastFolder(String& base, PathStyle style) {
  char16_t sep = SeparatorOf(style);
  int32_t rootEnd = 1;  // "/" or a rooted "\"
  if (style == PathStyle::kWindows && HasDrive(base)) rootEnd = 3;
  if (style == PathStyle::kWindows && base.StartsWithW(u"\\\\")) {
    // From "\\server\share" this leaves "\\server". There the last separator is at index 1, so the
    // next call returns false and changes nothing.
    if (base.CountW() > 2) base.RemoveLastCharW(sep);
    int32_t last = LastIndexOf(base, sep, base.CountW());
    if (last <= 1) return false;
    base.KeepRangeW(0, last);
    return true;
  }
  // A final separator goes first, or only that would be lost: "/a/b/" becomes "/a/b" and then
  // "/a". From "C:\a" the last separator is at 2, below rootEnd, so "C:\" is kept.
  if (base.CountW() > rootEnd) base.RemoveLastCharW(sep);
  int32_t last = LastIndexOf(base, sep, base.CountW());
  if (last < 0) return false;
  base.KeepRangeW(0, last < rootEnd ? rootEnd : last);
  return true;
}

String DotDot(PathStyle style) {
  return String(style == PathStyle::kWindows ? u"..\\" : u"../");
}

}  // namespace

int32_t ExtensionStart(const String& path, PathStyle style) {
  int32_t dot = LastIndexOf(path, u'.', path.CountW());
  // A dot in a folder name does not count: in "/a.b/c" the dot is at 2 and the last separator at
  // 4, so the result is -1.
  if (dot < 0 || LastIndexOf(path, SeparatorOf(style), path.CountW()) > dot) return -1;
  return dot;
}

bool HasExtension(const String& path, const char16_t* ext, PathStyle style) {
  if (ext == nullptr) return false;
  if (ext[0] == u'.') ++ext;
  int32_t dot = ExtensionStart(path, style);
  // Without a dot the extension is empty, so an ext of "" or "." matches both "name" and "name.".
  String current = dot < 0 ? String() : path.SubstringW(dot + 1, path.CountW());
  return current.EqualsNoCaseW(ext);
}

void ChangeExtension(String& path, const char16_t* ext, PathStyle style) {
  String trimmed = path;
  // The trimmed copy only serves the test for a blank path; path keeps its own blanks.
  trimmed.TrimLeftW();
  if (ext == nullptr || trimmed.IsEmpty()) return;
  int32_t dot = ExtensionStart(path, style);
  if (dot >= 0) path.KeepRangeW(0, dot);
  // An empty ext still gets its dot: "a.wav" becomes "a.".
  if (ext[0] != u'.') path.AppendCharW(u'.');
  path.AppendW(ext);
}

String FolderOf(const String& path, PathStyle style) {
  int32_t end = ListEnd(path);
  int32_t k = LastIndexOf(path, SeparatorOf(style), end);
  bool windows = style == PathStyle::kWindows;
  if (k < 0 && windows) {
    k = FirstIndexOf(path, u':');
    // A colon behind the first ";" belongs to a later entry of the list.
    if (k >= end) k = -1;
  }
  if (k < 0) return String();
  // A root keeps its separator: "C:\" (and "C:"), "/".
  bool root =
      windows ? (path.CharAtW(k) == u':' || (k > 0 && path.CharAtW(k - 1) == u':')) : k == 0;
  // "C:\a.wav" has k = 2 right after the colon and gives "C:\"; "C:\m\a.wav" has k = 4 and gives
  // "C:\m".
  return path.SubstringW(0, root ? k + 1 : k);
}

String NameOf(const String& path, PathStyle style) {
  int32_t k = LastIndexOf(path, SeparatorOf(style), path.CountW());
  if (k < 0 && style == PathStyle::kWindows) k = FirstIndexOf(path, u':');
  if (k < 0) return path;
  return path.SubstringW(k + 1, path.CountW());
}

String ParentFolder(const String& path, PathStyle style) {
  int32_t k = LastIndexOf(path, SeparatorOf(style), path.CountW());
  if (k < 0) return String();
  return path.SubstringW(0, k == 0 ? 1 : k);
}

String PathBelow(const String& path, const String& folder, PathStyle style) {
  const int32_t count = folder.CountW();
  if (count == 0 || !path.StartsWithW(folder.TextW(), count)) return String();
  // A folder given with its final separator, such as the root "/", has it in the prefix.
  int32_t start = count;
  if (folder.CharAtW(count - 1) != SeparatorOf(style)) {
    // Keeps a folder from matching the start of a longer name: "/mx/a" is not below "/m". The
    // folder itself gives an empty result too.
    if (path.CharAtW(count) != SeparatorOf(style)) return String();
    ++start;
  }
  return path.SubstringW(start, path.CountW() - start);
}

String JoinPathW(const String& folder, const String& name, PathStyle style) {
  if (folder.CountW() == 0) return name;
  if (name.CountW() == 0) return folder;
  char16_t sep = SeparatorOf(style);
  String joined = folder;
  // In the Windows style nothing goes between a drive and a name: "C:" and "a.wav" give "C:a.wav",
  // as "C:\a.wav" could be another place.
  char16_t last = folder.CharAtW(folder.CountW() - 1);
  if (name.CharAtW(0) == sep)
    joined.RemoveLastCharW(sep);
  else if (last != sep && !(style == PathStyle::kWindows && last == u':'))
    joined.AppendCharW(sep);
  joined.AppendW(name);
  return joined;
}

String JoinPathA(const char* folder, const char* name, PathStyle style) {
  bool utf8 = (folder != nullptr && folder[0] == '|') || (name != nullptr && name[0] == '|');
  String joined = JoinPathW(PathWFromA(folder), PathWFromA(name), style);
  if (!utf8) return PathUtf8(joined);  // the same bytes the parts were given in
  String marked("|");
  marked.AppendA(PathUtf8(joined));
  return marked;
}

bool IsAbsolutePath(const String& path, PathStyle style) {
  int32_t i = 0;
  while (IsBlank(path.CharAtW(i))) ++i;
  if (style == PathStyle::kLinux) return path.CharAtW(i) == u'/';
  if (path.CharAtW(i) == u'\\' && path.CharAtW(i + 1) == u'\\') return true;
  // A drive alone is not enough: "C:a.wav" depends on the drive's current folder.
  return IsAsciiLetter(path.CharAtW(i)) && path.CharAtW(i + 1) == u':' &&
         path.CharAtW(i + 2) == u'\\';
}

bool MakeAbsolute(String& path, const String& base, PathStyle style) {
  // All work is done on copies, so a false result leaves path as it was, blanks included.
  String work = path;
  String folder = base;
  work.TrimLeftW();
  work.TrimRightW();
  folder.TrimLeftW();
  char16_t sep = SeparatorOf(style);
  bool windows = style == PathStyle::kWindows;
  if (work.IsEmpty() || folder.IsEmpty()) return false;
  if (folder.CharAtW(0) != sep && !IsAbsolutePath(folder, style)) return false;
  if (windows && work.StartsWithW(u"\\\\")) return false;
  // A "../" is dropped only after the base has lost a folder for it. "../../x" on "/a/b" takes the
  // base to "/a", then "/", and gives "/x"; at a bare "\\server" the rest stays in the path.
  String up = DotDot(style);
  while (work.StartsWithW(up.TextW()) && LoseLastFolder(folder, style)) work.DropHeadW(3);
  if (work.CharAtW(0) == sep) {
    // In the Linux style such a path is absolute already. In the Windows style it takes the base's
    // drive: "\x" on "D:\m" gives "D:\x".
    if (!windows || !HasDrive(folder)) return false;
    work.InsertW(folder.TextW(), 0, 2);
  } else if (windows && work.CharAtW(1) == u':') {
    if (work.CharAtW(2) == u'\\' || !IsAsciiLetter(work.CharAtW(0))) return false;
    // A drive without a root keeps its own letter and takes the base's folders: "D:x" on "C:\m"
    // gives "D:\m\x".
    String rest = folder.SubstringW(2, folder.CountW());
    if (rest.CharAtW(rest.CountW() - 1) != sep) rest.AppendCharW(sep);
    work.InsertW(rest.TextW(), 2);
  } else {
    if (folder.CharAtW(folder.CountW() - 1) != sep) folder.AppendCharW(sep);
    folder.AppendW(work);
    work.MoveFrom(folder);
  }
  path.MoveFrom(work);
  return true;
}

bool NormalizeDots(String& path, PathStyle style) {
  char16_t sep = SeparatorOf(style);
  int32_t count = path.CountW();
  int32_t lead = 0;  // the root's separators stay in front
  while (path.CharAtW(lead) == sep) ++lead;
  // Components as (start, length) pairs of path, empty ones dropped.
  struct Piece {
    int32_t start, length;
  };
  // Enough for the worst case, names of one character: "a/b/c" has 5 characters and 3 components,
  // and 5 / 2 + 1 is 3.
  std::vector<Piece> pieces(count / 2 + 1);
  int32_t used = 0;
  bool changed = false;
  // The pieces point into this text, so path must stay unchanged until the result is built.
  const char16_t* text = path.TextW();
  for (int32_t i = lead; i < count;) {
    int32_t end = i;
    while (end < count && text[end] != sep) ++end;
    int32_t length = end - i;
    if (length == 2 && text[i] == u'.' && text[i + 1] == u'.') {
      changed = true;
      // A leading "..", and one right after a drive ("C:\..\x"), go alone.
      bool afterDrive = style == PathStyle::kWindows && used == 1 &&
                        text[pieces[0].start + pieces[0].length - 1] == u':';
      // Drops the component before the "..": in "/a/b/../c" the pieces a, b shrink to a, then c
      // joins, giving "/a/c".
      if (used > 0 && !afterDrive) --used;
    } else if (length > 0) {
      pieces[used++] = Piece{i, length};
    }
    i = end + 1;
  }
  // Without a ".." the path is not rebuilt, so "/a//b" keeps its double separator, while
  // "/a//b/../c" comes out as "/a/c".
  if (changed) {
    String result;
    result.AppendW(text, lead);
    for (int32_t k = 0; k < used; ++k) {
      if (k > 0) result.AppendCharW(sep);
      result.AppendW(text + pieces[k].start, pieces[k].length);
    }
    bool trailing = count > lead && text[count - 1] == sep;
    // "/a/b/../" stays "/a/". When no component is left, the leading separators are the whole
    // result, and another would double the root.
    if (trailing && used > 0) result.AppendCharW(sep);
    path.MoveFrom(result);
  }
  return changed;
}

String ShortPath(const String& path) {
  const std::string shortForm = platform::ShortPathName(PathUtf8(path).TextA());
  return PathFromUtf8(shortForm.c_str(), static_cast<int32_t>(shortForm.size()));
}
