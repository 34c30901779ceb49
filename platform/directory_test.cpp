/*
 * Checks wildcard matching, folder searches and the splitting of moments into calendar fields
 * through the public interface. The search tests create real entries in a temporary folder, then
 * compare names, order, kinds and marks with what was created. Where only the names matter, a
 * helper runs the search to its end; the other tests step through first and next themselves. Cases
 * that need symbolic links, names differing only by case, or dates before 1970 are skipped on
 * Windows.
 */
#include "platform/directory.h"

#include <gtest/gtest.h>
#include <time.h>

#include <map>
#include <string>
#include <vector>

#include "platform/file.h"
#include "tests/system_helpers.h"
#include "tests/temp_dir.h"

namespace {

// Covers the special endings beside the plain rules: "song.*" and "*." both accept "song", while
// "*." refuses "song.mp3" because of its dot. The escaped bytes are UTF-8 letters beyond ASCII,
// including U+00FF, whose upper-case form U+0178 lies outside Latin-1. An empty name matches "*",
// since a run may be empty.
TEST(MatchesWildcard, MatchesWithoutRegardToCase) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"a.wav", "*.wav", true},       {"A.WAV", "*.wav", true},
      {"x.wave", "*.wav", false},     {"song", "*.*", true},
      {"song", "song.*", true},       {"song", "*.", true},
      {"song.mp3", "*.", false},      {"ab.wav", "?.wav", false},
      {"b.wav", "?.wav", true},       {"\xC3\xA9t\xC3\xA9.wav", "\xC3\x89T\xC3\x89.WAV", true},
      {"\xC3\xBF", "\xC5\xB8", true}, {"abc", "a*b*c*", true},
      {"abd", "a*c", false},          {"", "*", true},
  };
  for (const Case& c : cases) {
    // Names the failing pair, as the loop reports every case from the same line.
    SCOPED_TRACE(std::string(c.name) + " ~ " + c.pattern);
    EXPECT_EQ(platform::MatchesWildcard(c.name, c.pattern), c.matches);
  }
}

// Collects the names in the order the search gives them. A folder that cannot be read and a
// pattern without matches both come back as an empty list, so callers cannot tell them apart here.
std::vector<std::string> Search(const std::string& pattern) {
  std::vector<std::string> names;
  platform::DirectorySearch search;
  platform::DirectoryEntry entry;
  for (bool more = search.first(pattern.c_str(), &entry); more; more = search.next(&entry))
    names.push_back(entry.name);
  // Holds on both ways out of the loop: a first that fails leaves nothing open, and the next that
  // finds no more entries closes the search.
  EXPECT_FALSE(search.isOpen());
  return names;
}

TEST(DirectorySearch, DeliversMatchesSortedWithoutRegardToCaseThenExactly) {
  SKIP_ON_WINDOWS(kCaseInsensitive);
  ScopedTempDir dir;
  for (const char* name : {"b.wav", "B.wav", "a.WAV", "c.txt", "\xC3\xA0.wav"})
    dir.Write(name, "x");
  // A folder whose name matches is expected among the files, because matching looks at the name
  // and not at the kind.
  std::filesystem::create_directory(dir.path() / "d.wav");
  // "B.wav" and "b.wav" fold to the same key, so the exact comparison decides and puts the capital
  // first. The accented name comes last, its folded form being above all ASCII letters.
  std::vector<std::string> expected = {"a.WAV", "B.wav", "b.wav", "d.wav", "\xC3\xA0.wav"};
  EXPECT_EQ(Search(dir.File("*.wav")), expected);
  // No entry is called exactly "A.wav", so the search has to fall back to listing the folder and
  // matching without regard to case.
  EXPECT_EQ(Search(dir.File("A.wav")), std::vector<std::string>{"a.WAV"});
  EXPECT_TRUE(Search(dir.File("*.flac")).empty());
  EXPECT_TRUE(Search(dir.File("missing/*")).empty());
}

TEST(DirectorySearch, DescribesEntries) {
  ScopedTempDir dir;
  dir.Write("five.bin", "12345");
  std::filesystem::create_directory(dir.path() / "sub");
  platform::DirectorySearch search;
  platform::DirectoryEntry entry;
  ASSERT_TRUE(search.first(dir.File("five.bin").c_str(), &entry));
  EXPECT_EQ(entry.size, 5u);
  EXPECT_EQ(entry.attributes, platform::kAttributeNormal);
  EXPECT_TRUE(entry.lastWrite.set);
  // Starts again on an object whose previous search was not run to its end; first drops the old
  // state itself. The name expected below is the stored "sub", not the spelling of the pattern.
  ASSERT_TRUE(search.first(dir.File("SUB").c_str(), &entry));
  EXPECT_EQ(entry.name, "sub");
  EXPECT_EQ(entry.attributes, platform::kAttributeFolder);
}

TEST(DirectorySearch, NamesOnlyGivesKindsWithoutDetails) {
  SKIP_ON_WINDOWS(kSymbolicLinks);
  ScopedTempDir dir;
  dir.Write("five.bin", "12345");
  std::filesystem::create_directory(dir.path() / "sub");
  // The link is the entry whose kind the listing alone does not settle, so it must still be looked
  // up, even with names only.
  std::filesystem::create_directory_symlink(dir.path() / "sub", dir.path() / "tie");
  platform::DirectorySearch search;
  search.setNamesOnly(true);
  std::map<std::string, platform::DirectoryEntry> entries;
  platform::DirectoryEntry entry;
  for (bool more = search.first(dir.File("*").c_str(), &entry); more; more = search.next(&entry))
    entries[entry.name] = entry;
  ASSERT_EQ(entries.size(), 5u);  // with "." and ".."
  EXPECT_EQ(entries["five.bin"].attributes, platform::kAttributeNormal);
  // The file holds five bytes; a size of 0 shows that its details were not asked for.
  EXPECT_EQ(entries["five.bin"].size, 0u);
  EXPECT_FALSE(entries["five.bin"].lastWrite.set);
  EXPECT_EQ(entries["sub"].attributes, platform::kAttributeFolder);
  // A link is described by asking for its target.
  EXPECT_EQ(entries["tie"].attributes, platform::kAttributeFolder | platform::kAttributeLink);
  EXPECT_TRUE(entries["tie"].lastWrite.set);
}

// With folders, one listing gives the matching entries (files and folders) and every other
// folder, marked; a link is a folder only when it leads to one; the exact-name rule still holds.
TEST(DirectorySearch, WithFoldersAddsEveryFolderOnce) {
  SKIP_ON_WINDOWS("symbolic links and a name with \"*\"");
  ScopedTempDir dir;
  // One file is literally named "*.wav", which lets the second case below tell an exact name from
  // a wildcard.
  for (const char* name : {"a.wav", "b.txt", "*.wav"}) dir.Write(name, "x");
  for (const char* name : {"sub", "x.wav"}) std::filesystem::create_directory(dir.path() / name);
  std::filesystem::create_directory_symlink(dir.path() / "sub", dir.path() / "tie");
  // This link leads to a file. The listing keeps it as a possible folder, and next drops it once
  // its target is known, so "note" is in none of the expected lists.
  std::filesystem::create_symlink(dir.path() / "b.txt", dir.path() / "note");
  struct Case {
    const char* pattern;
    std::vector<std::string> expected;  // name and m (matched) or f (folder only)
  } cases[] = {
      {"?.wav", {"*.wav m", "a.wav m", "sub f", "tie f", "x.wav m"}},
      {"*.wav", {"*.wav m", "sub f", "tie f", "x.wav f"}},  // the name that exists, alone
      {"*.flac", {"sub f", "tie f", "x.wav f"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    // Both modes must give the same entries and marks; names only may change the details, not the
    // selection.
    for (bool namesOnly : {false, true}) {
      platform::DirectorySearch search;
      search.setNamesOnly(namesOnly);
      search.setWithFolders(true);
      std::vector<std::string> found;
      platform::DirectoryEntry entry;
      for (bool more = search.first(dir.File(c.pattern).c_str(), &entry); more;
           more = search.next(&entry)) {
        // The folder itself and its parent are listed as folders too, and would otherwise have to
        // stand in each expected list.
        if (entry.name == "." || entry.name == "..") continue;
        EXPECT_TRUE(entry.matched || (entry.attributes & platform::kAttributeFolder)) << entry.name;
        found.push_back(entry.name + (entry.matched ? " m" : " f"));
      }
      EXPECT_EQ(found, c.expected);
    }
  }
}

// The same without links or names a Windows file system cannot hold, for both systems.
TEST(DirectorySearch, WithFoldersGivesTheMatchesAndEveryFolder) {
  ScopedTempDir dir;
  for (const char* name : {"a.wav", "b.txt"}) dir.Write(name, "x");
  for (const char* name : {"sub", "x.wav"}) std::filesystem::create_directory(dir.path() / name);
  // The second pattern has no wildcard, yet must still list the folder to find "sub" and "x.wav".
  // The folder "x.wav" is then marked as not matched, whereas "*.wav" matches it.
  for (const char* pattern : {"*.wav", "a.wav"}) {
    SCOPED_TRACE(pattern);
    platform::DirectorySearch search;
    search.setWithFolders(true);
    std::vector<std::string> found;
    platform::DirectoryEntry entry;
    for (bool more = search.first(dir.File(pattern).c_str(), &entry); more;
         more = search.next(&entry)) {
      if (entry.name != "." && entry.name != "..")
        found.push_back(entry.name + (entry.matched ? " m" : " f"));
    }
    EXPECT_EQ(found, std::string(pattern) == "a.wav"
                         ? (std::vector<std::string>{"a.wav m", "sub f", "x.wav f"})
                         : (std::vector<std::string>{"a.wav m", "sub f", "x.wav m"}));
  }
}

TEST(SplitTime, UtcFieldsAgreeWithTheCLibrary) {
  SKIP_ON_WINDOWS("the C library has no calendar fields before 1970");
  // The moments sit on the edges of the calculation: -1 is 1969-12-31 23:59:59 and needs the
  // remainder brought back above zero; 951782399 and 951868800 lie on either side of 2000-02-29;
  // 4107542399 is the last second of February 2100 and -2203891200 the start of March 1900, both
  // in century years without a leap day.
  for (int64_t seconds : {0LL, -1LL, 951782399LL, 951868800LL, 4107542399LL, -2203891200LL,
                          1614834367LL, 253402300799LL}) {
    SCOPED_TRACE(seconds);
    platform::TimeFields fields;
    ASSERT_TRUE(platform::SplitTime(seconds, /*utc=*/true, &fields));
    time_t moment = static_cast<time_t>(seconds);
    struct tm parts;
    ASSERT_TRUE(UtcFields(moment, &parts));
    // The C library counts years from 1900 and months from 0, while TimeFields holds the calendar
    // numbers.
    EXPECT_EQ(fields.year, parts.tm_year + 1900);
    EXPECT_EQ(fields.month, parts.tm_mon + 1);
    EXPECT_EQ(fields.day, parts.tm_mday);
    EXPECT_EQ(fields.hour, parts.tm_hour);
    EXPECT_EQ(fields.minute, parts.tm_min);
    EXPECT_EQ(fields.second, parts.tm_sec);
  }
}

TEST(SplitTime, GivesCalendarFieldsInUtc) {
  platform::TimeFields fields;
  // 3661 seconds are one hour, one minute and one second, so each time field must come out as 1.
  ASSERT_TRUE(platform::SplitTime(951782400 + 3661, /*utc=*/true, &fields));  // 2000-02-29
  EXPECT_EQ(fields.year, 2000);
  EXPECT_EQ(fields.month, 2);
  EXPECT_EQ(fields.day, 29);
  EXPECT_EQ(fields.hour, 1);
  EXPECT_EQ(fields.minute, 1);
  EXPECT_EQ(fields.second, 1);
}

}  // namespace
