/*
 * Runs the path functions over tables of sample paths and compares the returned text, flag or
 * index with the expected one. Most calls name the path style, so the Windows and Linux rules are
 * both checked whichever system runs the tests; two tests depend on the host and are skipped on
 * Windows. ChangeExtension, MakeAbsolute and NormalizeDots edit their String argument in place, so
 * their loops build a new String for each row. SCOPED_TRACE puts the row's input into a failure
 * message, as the line number is the same for a whole table.
 */
#include "files/path.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/system_helpers.h"
#include "tests/text_helpers.h"

namespace {

constexpr PathStyle kWin = PathStyle::kWindows;
constexpr PathStyle kLin = PathStyle::kLinux;

// The extension follows the last dot of the last component, so "x.flac.bak" does not count as
// flac. It is compared without regard to case, and the wanted extension may carry its dot or not;
// an empty one matches a name without a dot. A backslash is an ordinary character in the Linux
// style, which makes "flac\x" the extension of "dir.flac\x" there.
TEST(Path, ExtensionsInBothStyles) {
  struct Case {
    const char16_t* path;
    const char16_t* ext;
    PathStyle style;
    bool has;
  } cases[] = {
      {u"x.FLAC", u"flac", kWin, true},
      {u"x.flac", u".flac", kWin, true},
      {u"x.flac.bak", u"flac", kWin, false},
      {u"dir.flac\\x", u"flac", kWin, false},
      {u"dir.flac/x", u"flac", kLin, false},
      {u"/m/x.Flac", u"flac", kLin, true},
      {u"x", u"", kLin, true},
      {u"x.fla", u"flac", kLin, false},
      {u"dir.flac\\x", u"flac\\x", kLin, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(String(c.path)));
    EXPECT_EQ(HasExtension(String(c.path), c.ext, c.style), c.has);
  }
  // With the Windows style the dot at index 1 belongs to the folder "a.b", so the name "c" has no
  // extension and the result is -1. With the Linux style the whole text is one name and the same
  // dot counts.
  EXPECT_EQ(ExtensionStart(String(u"a.b\\c"), kWin), -1);
  EXPECT_EQ(ExtensionStart(String(u"a.b\\c"), kLin), 1);
}

// Only a dot in the last component is replaced: "dir.v1\a" gains ".wav" at its end and keeps its
// folder whole. The new extension may come with or without a dot. A blank path and a null
// extension both leave the text as it was.
TEST(Path, ChangeExtension) {
  struct Case {
    const char16_t* path;
    const char16_t* ext;
    PathStyle style;
    const char16_t* result;
  } cases[] = {
      {u"a.flac", u"wav", kWin, u"a.wav"},
      {u"a", u".wav", kWin, u"a.wav"},
      {u"dir.v1\\a", u"wav", kWin, u"dir.v1\\a.wav"},
      {u"C:\\music\\a.flac", u"wav", kWin, u"C:\\music\\a.wav"},
      {u"/music/a.flac", u"mp3", kLin, u"/music/a.mp3"},
      {u"dir.v1/a", u"wav", kLin, u"dir.v1/a.wav"},
      {u"  ", u"wav", kLin, u"  "},
      {u"a.flac", nullptr, kLin, u"a.flac"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(String(c.path)));
    String path(c.path);
    ChangeExtension(path, c.ext, c.style);
    EXPECT_EQ(Text16(path), c.result);
  }
}

// A root keeps its separator ("C:\", "/"), since without it the folder would mean something else.
// In these rows FolderOf looks no further than the first semicolon outside quotes, while NameOf
// takes what follows the last separator: "/a/b;/c/d.wav" is cut to "/a/b" and gives the folder
// "/a", yet its name is "d.wav".
TEST(Path, FolderAndNameParts) {
  struct Case {
    const char16_t* path;
    PathStyle style;
    const char16_t* folder;
    const char16_t* name;
  } cases[] = {
      {u"C:\\a\\b.wav", kWin, u"C:\\a", u"b.wav"},
      {u"C:\\b.wav", kWin, u"C:\\", u"b.wav"},
      {u"C:b.wav", kWin, u"C:", u"b.wav"},
      {u"b.wav", kWin, u"", u"b.wav"},
      {u"C:\\a\\b;c.wav", kWin, u"C:\\a", u"b;c.wav"},
      {u"C:\\a\\\"b;c\"\\d.wav", kWin, u"C:\\a\\\"b;c\"", u"d.wav"},
      {u"/a/b.wav", kLin, u"/a", u"b.wav"},
      {u"/b.wav", kLin, u"/", u"b.wav"},
      {u"C:b.wav", kLin, u"", u"C:b.wav"},
      {u"b.wav", kLin, u"", u"b.wav"},
      {u"/a/b;/c/d.wav", kLin, u"/a", u"d.wav"},
      {u"/music/", kLin, u"/music", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(String(c.path)));
    EXPECT_EQ(Text16(FolderOf(String(c.path), c.style)), c.folder);
    EXPECT_EQ(Text16(NameOf(String(c.path), c.style)), c.name);
  }
}

// Exactly one separator ends up between the parts, however many of them bring their own, and none
// is added when either part is empty. A bare "C:" gets none in the Windows style either, because
// "C:b" is relative to the drive's current folder and "C:\b" is a different file.
TEST(Path, JoinPath) {
  struct Case {
    const char16_t* folder;
    const char16_t* name;
    PathStyle style;
    const char16_t* joined;
  } cases[] = {
      {u"C:\\a", u"b", kWin, u"C:\\a\\b"},
      {u"C:", u"b", kWin, u"C:b"},
      {u"C:\\a\\", u"\\b", kWin, u"C:\\a\\b"},
      {u"", u"b", kWin, u"b"},
      {u"C:\\a", u"", kWin, u"C:\\a"},
      {u"/a", u"b", kLin, u"/a/b"},
      {u"/", u"b", kLin, u"/b"},
      {u"/a/", u"/b", kLin, u"/a/b"},
      {u"a:", u"b", kLin, u"a:/b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(String(c.folder)) + " + " + U8(String(c.name)));
    EXPECT_EQ(Text16(JoinPathW(String(c.folder), String(c.name), c.style)), c.joined);
  }
  EXPECT_EQ(Bytes(JoinPathA("/m", "a.wav", kLin)), "/m/a.wav");
  EXPECT_EQ(Bytes(JoinPathA("|/m\xC3\xA4", "a.wav", kLin)), "|/m\xC3\xA4/a.wav");
  // The "|" mark speaks for the whole path and must stand first, so a mark on the name alone moves
  // in front of the folder.
  EXPECT_EQ(Bytes(JoinPathA("/m", "|\xC3\xA4.wav", kLin)), "|/m/\xC3\xA4.wav");
}

// The folder must match whole components: "/mx/b.wav" is not below "/m". The result is empty when
// the path lies elsewhere, equals the folder or when the folder is empty; RelativeSourcePath
// relies on that to fall back to the name.
TEST(Path, PathBelow) {
  struct Case {
    const char16_t* path;
    const char16_t* folder;
    PathStyle style;
    const char16_t* below;
  } cases[] = {
      {u"/m/a/b.wav", u"/m", kLin, u"a/b.wav"},
      {u"/m/a/b.wav", u"/m/", kLin, u"a/b.wav"},
      {u"/m/b.wav", u"/", kLin, u"m/b.wav"},
      {u"/mx/b.wav", u"/m", kLin, u""},
      {u"/m", u"/m", kLin, u""},
      {u"/m/", u"/m", kLin, u""},
      {u"/M/b.wav", u"/m", kLin, u""},
      {u"/m/b.wav", u"", kLin, u""},
      {u"C:\\m\\a\\b.wav", u"C:\\m", kWin, u"a\\b.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(String(c.path)) + " below " + U8(String(c.folder)));
    EXPECT_EQ(Text16(PathBelow(String(c.path), String(c.folder), c.style)), c.below);
  }
}

// Unlike FolderOf, ParentFolder treats a semicolon as part of the name. The first three calls
// leave the style to its default and expect Linux results, hence the skip.
TEST(Path, ParentFolder) {
  SKIP_ON_WINDOWS(kLinuxPaths);
  EXPECT_EQ(Text16(ParentFolder(String(u"/m/a;b/c.mp3"))), u"/m/a;b");
  EXPECT_EQ(Text16(ParentFolder(String(u"/c.mp3"))), u"/");
  EXPECT_EQ(Text16(ParentFolder(String(u"c.mp3"))), u"");
  EXPECT_EQ(Text16(ParentFolder(String(u"C:\\m\\c.mp3"), kWin)), u"C:\\m");
}

// An invalid byte becomes a lone low surrogate, 0xE9 turning into 0xDCE9, which valid UTF-8 cannot
// produce. That is why encoded surrogates must count as invalid: if ED B3 A9 were read as U+DCE9,
// it would come back as the single byte E9 and name another file.
TEST(PathText, NamesThatAreNotUtf8SurviveTheRoundTrip) {
  SKIP_ON_WINDOWS(kByteNames);
  struct Case {
    const char* bytes;
    std::u16string text;
  } cases[] = {
      {"caf\xE9.wav", u"caf\xDCE9.wav"},                  // a Latin-1 byte
      {"\xC3\xA9\xE9", u"\x00E9\xDCE9"},                  // valid, then a stray byte
      {"\xC3", u"\xDCC3"},                                // a sequence cut short
      {"\xC0\xAF", u"\xDCC0\xDCAF"},                      // an overlong "/"
      {"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},            // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},  // above U+10FFFF
      {"\xFF\xFE", u"\xDCFF\xDCFE"},
      {"\xF0\x9F\x8E\xB5", u"\xD83C\xDFB5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    String wide = PathFromUtf8(c.bytes);
    EXPECT_EQ(Text16(wide), c.text);
    EXPECT_EQ(Bytes(PathUtf8(wide)), c.bytes);
    // The 8-bit path forms give the same file back.
    EXPECT_EQ(Text16(PathWFromA(Bytes(PathAFromW(wide)).c_str())), c.text);
    EXPECT_EQ(Text16(PathWFromA(c.bytes)), c.text);
  }
  // Neither part carries the mark, so the result has none, and the stray byte passes through
  // unchanged.
  EXPECT_EQ(Bytes(JoinPathA("/m\xE9", "a.wav", kLin)), "/m\xE9/a.wav");
}

// Leading blanks are ignored. In the Windows style "C:x" still depends on the drive's current
// folder and "\x" on the current drive, so neither is absolute.
TEST(Path, IsAbsolutePath) {
  EXPECT_TRUE(IsAbsolutePath(String(u"  C:\\x"), kWin));
  EXPECT_TRUE(IsAbsolutePath(String(u"\\\\server\\x"), kWin));
  EXPECT_FALSE(IsAbsolutePath(String(u"C:x"), kWin));
  EXPECT_FALSE(IsAbsolutePath(String(u"\\x"), kWin));
  EXPECT_TRUE(IsAbsolutePath(String(u" /x"), kLin));
  EXPECT_FALSE(IsAbsolutePath(String(u"x/y"), kLin));
  EXPECT_FALSE(IsAbsolutePath(String(u"C:\\x"), kLin));
}

// Leading ".." components each take one folder off the base and stop at a drive or "/" root; a
// later one, as in "a/../b.wav", stays for NormalizeDots. "\b.wav" takes only the drive from the
// base, so a "\\srv\s" base leaves it alone. "C:b.wav" keeps its own drive and takes the folders
// of the base, even when that is on D:.
TEST(Path, MakeAbsolute) {
  struct Case {
    const char16_t* path;
    const char16_t* base;
    PathStyle style;
    // The return value tells whether the path was rewritten, not whether it is absolute now: false
    // covers an absolute path as well as "b.wav" against the relative base "m".
    bool changed;
    const char16_t* result;
  } cases[] = {
      {u"..\\b.wav", u"C:\\m\\x", kWin, true, u"C:\\m\\b.wav"},
      {u"\\b.wav", u"D:\\m", kWin, true, u"D:\\b.wav"},
      {u"b.wav", u"C:\\", kWin, true, u"C:\\b.wav"},
      {u"C:\\b.wav", u"D:\\m", kWin, false, u"C:\\b.wav"},
      {u"..\\..\\..\\b.wav", u"C:\\m", kWin, true, u"C:\\b.wav"},
      {u"C:b.wav", u"D:\\m", kWin, true, u"C:\\m\\b.wav"},
      {u"\\\\srv\\s\\b.wav", u"C:\\m", kWin, false, u"\\\\srv\\s\\b.wav"},
      {u"..\\b.wav", u"\\\\srv\\s\\x", kWin, true, u"\\\\srv\\s\\b.wav"},
      {u"..\\..\\..\\b.wav", u"\\\\srv\\s", kWin, true, u"\\\\srv\\..\\..\\b.wav"},
      {u"\\b.wav", u"\\\\srv\\s", kWin, false, u"\\b.wav"},
      {u"b.wav", u"m", kWin, false, u"b.wav"},
      {u" .\\b.wav ", u"C:\\m", kWin, true, u"C:\\m\\.\\b.wav"},
      {u"../b.wav", u"/m/x", kLin, true, u"/m/b.wav"},
      {u"../../../b.wav", u"/m/x/", kLin, true, u"/b.wav"},
      {u"b.wav", u"/", kLin, true, u"/b.wav"},
      {u"a/../b.wav", u"/m", kLin, true, u"/m/a/../b.wav"},
      {u"/c/b.wav", u"/m", kLin, false, u"/c/b.wav"},
      {u"b.wav", u"m", kLin, false, u"b.wav"},
      {u"", u"/m", kLin, false, u""},
      {u"b.wav", u"", kLin, false, u"b.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(String(c.path)) + " against " + U8(String(c.base)));
    String path(c.path);
    EXPECT_EQ(MakeAbsolute(path, String(c.base), c.style), c.changed);
    EXPECT_EQ(Text16(path), c.result);
  }
}

// Each ".." removes the component before it and is dropped at the root: in "C:\a\..\..\x\" the
// first removes "a", the second finds only "C:\", and "C:\x\" remains. Single dots and doubled
// separators stay. A relative "../x" becomes "x", so a path must be joined to its base beforehand
// to keep its meaning.
TEST(Path, NormalizeDots) {
  struct Case {
    const char16_t* path;
    PathStyle style;
    bool changed;
    const char16_t* result;
  } cases[] = {
      {u"C:\\a\\..\\b.wav", kWin, true, u"C:\\b.wav"},
      {u"C:\\..\\x", kWin, true, u"C:\\x"},
      {u"C:\\a\\..\\..\\x\\", kWin, true, u"C:\\x\\"},
      {u"C:\\a\\b\\..\\..\\c", kWin, true, u"C:\\c"},
      {u"C:\\a\\\\b", kWin, false, u"C:\\a\\\\b"},
      {u"C:\\a\\.\\b", kWin, false, u"C:\\a\\.\\b"},
      {u"\\\\srv\\s\\x\\..\\y", kWin, true, u"\\\\srv\\s\\y"},
      {u"/m/a/../b.wav", kLin, true, u"/m/b.wav"},
      {u"/../x", kLin, true, u"/x"},
      {u"/m/..", kLin, true, u"/"},
      {u"/m/x/../../", kLin, true, u"/"},
      {u"../x", kLin, true, u"x"},
      {u"/m//x/", kLin, false, u"/m//x/"},
      {u"/m/..x/y..", kLin, false, u"/m/..x/y.."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(String(c.path)));
    String path(c.path);
    EXPECT_EQ(NormalizeDots(path, c.style), c.changed);
    EXPECT_EQ(Text16(path), c.result);
  }
}

}  // namespace
