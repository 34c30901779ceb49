/*
 * Expands specifications over a real temporary tree and compares the listed files and the reported
 * problems as text. The tables write paths with "$D" and "/"; Run turns them into real paths,
 * calls ExpandFileSpec and turns the results back, so one table serves both systems. The test of
 * the searched folders makes the call itself, because Run passes no folder list. The current
 * folder and the stop request belong to the whole process, so the tests that change them put them
 * back before they compare anything.
 */
#include "files/file_spec.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "files/path_text.h"
#include "platform/stop_request.h"
#include "tests/system_helpers.h"
#include "tests/temp_dir.h"

namespace {

// A small tree: files of several kinds, a folder whose name matches "*.wav", subfolders two
// levels deep, and a name with ";" that a specification cannot hold.
class FileSpecTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name :
         {"a.wav", "b.WAV", "c.flac", "name with spaces.wav", "\xC3\xA9.wav", "semi;colon.wav",
          "sub1/d.wav", "sub1/deep/e.wav", "sub2/f.wav", "sub2/g.flac"}) {
      // For a name without a folder the parent is the temporary folder itself; create_directories
      // accepts a folder that is already there.
      std::filesystem::create_directories((dir_.path() / name).parent_path());
      dir_.Write(name, "x");
    }
    // A folder here serves two checks: wildcards must leave it out, and naming it directly must
    // count as a missing file.
    std::filesystem::create_directory(dir_.path() / "x.wav");
  }

  // Replaces "$D" by the folder, and "/" between names by the system's separator.
  std::string Expand(std::string text) const {
    // Slashes are converted before the folder goes in, so the folder's path is inserted just as
    // the system spells it. The search restarts at the front after each replacement, so it ends
    // only because that path has no "$D" in it.
    text = NativeSlashes(text);
    for (size_t at; (at = text.find("$D")) != std::string::npos;)
      text.replace(at, 2, dir_.path().string());
    return text;
  }
  // And back, so that expectations can be written with "$D" and "/".
  std::string Shorten(std::string text) const {
    const std::string d = dir_.path().string();
    // The folder is looked for before the separators are converted, because d is in the system's
    // spelling. With the folder /tmp/q, "/tmp/q/a.wav|/tmp/q/c.flac" becomes "$D/a.wav|$D/c.flac".
    for (size_t at; (at = text.find(d)) != std::string::npos;) text.replace(at, d.size(), "$D");
    return PortableSlashes(text);
  }
  // The files a listing gives: the Windows build passes names with ";" over, as a
  // specification cannot name them; the Linux build lists every name.
  static std::string Listed(std::string files) {
#if defined(_WIN32)
    // The "|" is part of the searched text, so the name is taken out only where another one
    // follows it, as in the shared rows here. At the end of a list it would stay.
    const std::string semicolon = "$D/semi;colon.wav|";
    for (size_t at; (at = files.find(semicolon)) != std::string::npos;)
      files.erase(at, semicolon.size());
#endif
    return files;
  }
  static String Wide(const std::string& utf8) {
    return PathFromUtf8(utf8.data(), static_cast<int32_t>(utf8.size()));
  }
  static std::string Utf8(const String& wide) { return PathUtf8(wide).TextA(); }

  struct Result {
    std::string files;  // joined with "|"
    std::string problems;
  };
  Result Run(const std::string& spec, const std::string& defaultFolder = "$D") const {
    FileNameList files;
    files.AddCopy(String(u"stale"));  // emptied by the expansion
    String problems;
    // The default folder is expanded like the specification, so a row can give "$D/sub1", "/" or a
    // folder that does not exist.
    ExpandFileSpec(Wide(Expand(spec)), files, Wide(Expand(defaultFolder)), problems);
    Result result;
    for (const String& path : files) {
      if (!result.files.empty()) result.files += '|';
      result.files += Utf8(path);
    }
    result.files = Shorten(result.files);
    result.problems = Shorten(Utf8(problems));
    return result;
  }

  ScopedTempDir dir_;
};

TEST_F(FileSpecTest, ListsMatchingFiles) {
  struct Case {
    const char* spec;
    const char* defaultFolder;
    const char* files;
  };
  // Rows with "/" as the default folder show that a bare name takes its folder from an earlier
  // piece: c.flac in "$D/a.wav;c.flac;b.WAV" does not lie in "/" and is found only through $D.
  // With "/s" or "/S" a plain name is searched for below the folder too, so e.wav from $D/sub1
  // gives $D/sub1/deep/e.wav.
  const Case cases[] = {
      // Sorted as the directory search delivers them; the folder x.wav never comes, the name
      // with ";" does.
      {"$D/*.wav", "$D",
       "$D/a.wav|$D/b.WAV|$D/name with spaces.wav|$D/semi;colon.wav|$D/\xC3\xA9.wav"},
      {"$D/*", "$D",
       "$D/a.wav|$D/b.WAV|$D/c.flac|$D/name with spaces.wav|$D/semi;colon.wav|$D/\xC3\xA9.wav"},
      {"$D/*.wav /s", "$D",
       "$D/a.wav|$D/b.WAV|$D/name with spaces.wav|$D/semi;colon.wav|$D/\xC3\xA9.wav|"
       "$D/sub1/d.wav|$D/sub1/deep/e.wav|$D/sub2/f.wav"},
      {"$D/sub1/*.wav /s", "$D", "$D/sub1/d.wav|$D/sub1/deep/e.wav"},
      {"$D/a.wav;c.flac;b.WAV", "/", "$D/a.wav|$D/c.flac|$D/b.WAV"},
      {"a.wav", "$D", "$D/a.wav"},
      {"../a.wav", "$D/sub1", "$D/a.wav"},
      {"$D/sub1/../c.flac", "/", "$D/c.flac"},
      {"sub2/*.flac;f.wav", "$D", "$D/sub2/g.flac|$D/sub2/f.wav"},
      {"a.wav;sub2/*.flac", "$D", "$D/a.wav|$D/sub2/g.flac"},
      {"e.wav /S", "$D/sub1", "$D/sub1/deep/e.wav"},
      {"$D/*.flac;d.wav /S", "/", "$D/c.flac|$D/sub1/d.wav"},
      {"  $D/\xC3\xA9.wav \t", "/", "$D/\xC3\xA9.wav"},
      {"\"$D/name with spaces.wav\"", "/", "$D/name with spaces.wav"},
      {"\"$D/name with spaces.wav\";\"a.wav\"", "/", "$D/name with spaces.wav|$D/a.wav"},
      {"$D/a.wav\r\n\r\n$D/c.flac\n", "/", "$D/a.wav|$D/c.flac"},
      {"%KORVEN_SPEC_TEST%/*.flac /s", "/", "$D/c.flac|$D/sub2/g.flac"},
  };
  // Must be set before the loop, as the last row names its folder through this variable.
  SetEnv("KORVEN_SPEC_TEST", dir_.path().string().c_str());
  for (const Case& c : cases) {
    // Puts the row's specification into a failure message, which would otherwise not tell which
    // row failed.
    SCOPED_TRACE(c.spec);
    Result r = Run(c.spec, c.defaultFolder);
    EXPECT_EQ(r.files, Listed(c.files));
    EXPECT_EQ(r.problems, "");
  }
}

TEST_F(FileSpecTest, GivesTheFolderEachFileWasSearchedFrom) {
  struct Case {
    const char* spec;
    const char* folders;
  };
  // A subfolder search gives the folder it started from: $D/sub1/deep/e.wav comes with $D/sub1.
  // Without "/s" it is the file's own folder, with ".." resolved. In the fourth row both "../"
  // names count from $D/sub2, the folder of the first piece; if the second piece had moved the
  // base to $D, the third would lead out of the tree.
  const Case cases[] = {
      {"$D/a.wav;*.flac", "$D|$D"},
      {"$D/*.flac /s", "$D|$D"},
      {"$D/sub1/*.wav /s", "$D/sub1|$D/sub1"},
      {"sub2/*.flac;../a.wav;../sub1/deep/e.wav", "$D/sub2|$D|$D/sub1/deep"},
      {"$D/sub1/../*.flac", "$D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec);
    FileNameList files, folders;
    // A leftover entry would come first in the joined text and make the counts differ, so this
    // checks that the folder list is emptied as well.
    folders.AddCopy(String(u"stale"));
    String problems;
    ExpandFileSpec(Wide(Expand(c.spec)), files, Wide(dir_.path().string()), problems, &folders);
    std::string joined;
    for (const String& folder : folders) {
      if (!joined.empty()) joined += '|';
      joined += Utf8(folder);
    }
    EXPECT_EQ(Shorten(joined), c.folders);
    // The two lists run in parallel, so entry i of folders belongs to entry i of files.
    EXPECT_EQ(folders.count, files.count);
  }
}

TEST_F(FileSpecTest, ReportsEveryPieceThatNamesNothing) {
  struct Case {
    const char* spec;
    const char* files;
    const char* problems;
  };
  // The wording depends on the piece: a plain name "does not exist", a wildcard "does not match
  // any files". A piece holding only a blank is reported with an empty name, while an empty piece
  // between or after ";" is passed over. A file named three times is listed once and reported
  // twice, once for each repeat.
  const Case cases[] = {
    {"$D/missing.wav", "", "The file \"$D/missing.wav\" does not exist.\r\n"},
    {"$D/*.xyz", "", "The file specification \"$D/*.xyz\" does not match any files.\r\n"},
    {"$D/nothere/*.wav", "",
     "The file specification \"$D/nothere/*.wav\" does not match any files.\r\n"},
    {"$D/x.wav", "", "The file \"$D/x.wav\" does not exist.\r\n"},  // a folder
    {"$D/", "", ""},                                                // a folder part alone
    {"a.wav;$D/", "$D/a.wav", "The folder \"$D/\" does not exist.\r\n"},
    {"a.wav; ;b.WAV", "$D/a.wav|$D/b.WAV", "The file \"\" does not exist.\r\n"},
    {"a.wav;;b.WAV;", "$D/a.wav|$D/b.WAV", ""},
    {"$D/semi;colon.wav", "",
     "The file \"$D/semi\" does not exist.\r\nThe file \"$D/colon.wav\" does not exist.\r\n"},
  // A name with ";" cannot be written here, but on Linux a wildcard finds it.
#if defined(_WIN32)
    {"$D/se*;colon.wav", "",
     "The file specification \"$D/se*\" does not match any files.\r\n"
     "The file \"$D/colon.wav\" does not exist.\r\n"},
#else
    {"$D/se*;colon.wav", "$D/semi;colon.wav", "The file \"$D/colon.wav\" does not exist.\r\n"},
#endif
    {"$D/a.wav;a.wav;$D/a.wav", "$D/a.wav",
     "The file \"$D/a.wav\" occurs more than once.\r\n"
     "The file \"$D/a.wav\" occurs more than once.\r\n"},
    // Names match without regard to case; a listed path has the name as stored.
    {"$D/b.WAV;b.wav", "$D/b.WAV", "The file \"$D/b.WAV\" occurs more than once.\r\n"},
    {"$D/*.wav /s;sub1/d.wav",
     "$D/a.wav|$D/b.WAV|$D/name with spaces.wav|$D/semi;colon.wav|$D/\xC3\xA9.wav|"
     "$D/sub1/d.wav|$D/sub1/deep/e.wav|$D/sub2/f.wav",
     "The file \"$D/sub1/d.wav\" occurs more than once.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec);
    Result r = Run(c.spec);
    EXPECT_EQ(r.files, Listed(c.files));
    EXPECT_EQ(r.problems, c.problems);
  }
}

TEST_F(FileSpecTest, LineNoteNamesTheLineOnlyInSpecificationsOfSeveralLines) {
  struct Case {
    const char* spec;
    const char* problems;
  };
  const Case cases[] = {
      {"$D/a.wav\r\n$D/no.wav", "The file \"$D/no.wav\" on line 2 does not exist.\r\n"},
      {"$D/no.wav\r\n$D/a.wav", "The file \"$D/no.wav\" on line 1 does not exist.\r\n"},
      {"$D/no.wav\r\n \t\r\n", "The file \"$D/no.wav\" does not exist.\r\n"},
      {"\n\n$D/*.no", "The file specification \"$D/*.no\" on line 3 does not match any files.\r\n"},
      {"$D/a.wav\n$D/a.wav", "The file \"$D/a.wav\" occurs more than once.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec);
    EXPECT_EQ(Run(c.spec).problems, c.problems);
  }
}

TEST_F(FileSpecTest, SubfolderSearchDoesNotFollowLinkedFolders) {
  SKIP_ON_WINDOWS(kSymbolicLinks);
  // The link leads back to the top of the tree, so a search that entered it would meet the same
  // files again below sub1/back.
  std::filesystem::create_directory_symlink(dir_.path(), dir_.path() / "sub1" / "back");
  // A link to a file is still listed; only linked folders are not entered.
  std::filesystem::create_symlink(dir_.path() / "c.flac", dir_.path() / "sub2" / "linked.flac");
  Result r = Run("$D/*.flac /s");
  EXPECT_EQ(r.files, "$D/c.flac|$D/sub2/g.flac|$D/sub2/linked.flac");
  EXPECT_EQ(r.problems, "");
}

TEST_F(FileSpecTest, WithoutACurrentFolderRelativeNamesAreRefused) {
  SKIP_ON_WINDOWS("a removed current folder (Windows keeps it)");
  // Has to be read while the current folder still exists.
  std::filesystem::path home = std::filesystem::current_path();
  std::filesystem::create_directory(dir_.path() / "gone");
  std::filesystem::current_path(dir_.path() / "gone");
  // Linux lets a process remove the folder it stands in, which leaves relative names with nothing
  // to start from.
  std::filesystem::remove(dir_.path() / "gone");
  // With no default folder, a.wav and x.wav would need the current one. The absolute name between
  // them is still listed, and x.wav takes no folder from it.
  Result r = Run("a.wav;$D/c.flac\n x.wav", "");
  std::filesystem::current_path(home);
  EXPECT_EQ(r.files, "$D/c.flac");
  EXPECT_EQ(r.problems,
            "The file specification \"a.wav\" on line 1 is not an absolute path.  Please include "
            "the drive and directory.\r\n"
            "The file specification \"x.wav\" on line 2 is not an absolute path.  Please include "
            "the drive and directory.\r\n");
}

TEST_F(FileSpecTest, PathsDifferingInCaseAreDifferentFiles) {
  SKIP_ON_WINDOWS(kCaseInsensitive);
  std::filesystem::create_directory(dir_.path() / "case");
  dir_.Write("case/k.wav", "");
  dir_.Write("case/K.wav", "");
  // The wildcard lists both files, and the plain name must then pick the exact spelling k.wav.
  // Only that one is a repeat; a comparison without case would also have dropped one of the two
  // from the list.
  Result r = Run("$D/case/*;$D/case/k.wav");
  EXPECT_EQ(r.files, "$D/case/K.wav|$D/case/k.wav");
  EXPECT_EQ(r.problems, "The file \"$D/case/k.wav\" occurs more than once.\r\n");
}

TEST_F(FileSpecTest, MissingDefaultFolderIsReportedAndStillUsed) {
  // The default folder is reported first and then still put in front of a.wav, which gives the
  // second line. The absolute name does not depend on it.
  Result r = Run("a.wav;$D/c.flac", "$D/gone");
  EXPECT_EQ(r.files, "$D/c.flac");
  EXPECT_EQ(r.problems,
            "The default path \"$D/gone\" does not exist.\r\n"
            "The file \"$D/gone/a.wav\" does not exist.\r\n");
}

TEST_F(FileSpecTest, DuplicatesAreFoundPastTheFirstEnlargementOfTheSet) {
  // 400 names pass four entries per bucket of the 81 the set starts with.
  std::filesystem::create_directory(dir_.path() / "many");
  for (int i = 0; i < 400; i++) dir_.Write("many/" + std::to_string(i) + ".wav", "");
  // The second pattern meets all 400 names again, so those added before the set grew and those
  // added after must both be found.
  Result r = Run("$D/many/*;$D/many/*");
  std::string expected;
  size_t start = 0;
  for (int i = 0; i < 400; i++) {
    size_t end = r.files.find('|', start);
    // Only the last name has no "|" after it, so this also proves that there are exactly 400. It
    // must end the test on failure: start would wrap to 0 and the loop would read the list from
    // the front again.
    ASSERT_EQ(end == std::string::npos, i == 399);
    expected +=
        "The file \"" + r.files.substr(start, end - start) + "\" occurs more than once.\r\n";
    start = end + 1;
  }
  EXPECT_EQ(r.problems, expected);
}

TEST_F(FileSpecTest, StopRequestEndsTheExpansionWithoutProblemLines) {
  // Nothing is reported about parts that a stopped walk did not finish.
  platform::RequestStop();
  // The request is already set when the expansion begins. The second line names a missing file,
  // which would be reported if the expansion went on to it.
  Result result = Run("$D/*.wav /s\n$D/missing.wav");
  platform::ClearStopRequest();
  EXPECT_EQ(result.files, "");
  EXPECT_EQ(result.problems, "");
}

}  // namespace
