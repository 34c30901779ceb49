/*
 * Checks which names a FileFinder pattern brings up and in what order, how an entry's fields are
 * filled, and how a callback steers the enumeration. The tests create files in a temporary folder
 * and search it with patterns built from that folder's path. Matching is covered through the
 * helper below, while the other two tests drive findFirst and findNext directly, because they look
 * at the state between calls.
 */
#include "files/file_finder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "files/disk_file.h"
#include "platform/system_error.h"
#include "tests/system_helpers.h"
#include "tests/temp_dir.h"
#include "tests/text_helpers.h"

namespace {

// Runs a whole enumeration and returns the names in the order found, with "/" added to folders so
// that the comparisons also cover the folder attribute.
std::vector<std::string> Find(const std::string& pattern) {
  std::vector<std::string> names;
  FileFinder finder;
  FileInfoW entry;
  for (bool more = finder.findFirst(W(pattern), entry); more; more = finder.findNext(entry))
    names.push_back(U8(entry.name) + (entry.isFolder() ? "/" : ""));
  return names;
}

// Every name Linux allows is listed, ", <, >, |, *, ? and ; included (the Windows build passes
// them over, as names that Windows cannot have).
TEST(FileFinder, ListsMatchesSortedWhateverTheNameHolds) {
  SKIP_ON_WINDOWS(kNarrowPaths);
  ScopedTempDir dir;
  for (const char* name :
       {"b.wav", "A.WAV", "a;b.wav", "q\"uote.wav", "p|ipe.wav", "st*r.wav", "qu?.wav", "lt<.wav",
        "gt>.wav", "with space.wav", "\xC3\xA9t\xC3\xA9.wav", "c.flac", "noext", "latin\xE9.wav"})
    dir.Write(name, "x");
  std::filesystem::create_directory(dir.path() / "folder.wav");
  // A name that is not UTF-8 is listed under its own bytes.
  std::vector<std::string> expected = {
      "A.WAV",     "a;b.wav",    "b.wav",   "folder.wav/", "gt>.wav",        "latin\xE9.wav",
      "lt<.wav",   "p|ipe.wav",  "q\"uote.wav", "qu?.wav",   "st*r.wav", "with space.wav",
      "\xC3\xA9t\xC3\xA9.wav"};
  EXPECT_EQ(Find(dir.File("*.WAV")), expected);
  EXPECT_EQ(Find(dir.File("?.wav")), (std::vector<std::string>{"A.WAV", "b.wav"}));
  // Letter case is ignored beyond ASCII too: the capital letters in the pattern find the small
  // ones in the name.
  EXPECT_EQ(Find(dir.File("\xC3\x89T\xC3\x89.wav")),
            std::vector<std::string>{"\xC3\xA9t\xC3\xA9.wav"});
  // The 14 files and the folder make 15; "*.*" does not insist on a dot.
  EXPECT_EQ(Find(dir.File("*.*")).size(), 15u);  // "noext" too
  // The lone byte E9 is not valid UTF-8, yet it counts as one character for "?". The next search
  // shows that it is not the same as the properly encoded letter, C3 A9.
  EXPECT_EQ(Find(dir.File("LATIN?.WAV")), std::vector<std::string>{"latin\xE9.wav"});
  EXPECT_EQ(Find(dir.File("latin\xC3\xA9.wav")), std::vector<std::string>{});
  // The closing slash does not ask for the folder's content; the folder itself is the one match.
  EXPECT_EQ(Find(dir.File("folder.wav/")), std::vector<std::string>{"folder.wav/"});
  EXPECT_TRUE(Find(dir.File("*.mp3")).empty());
  // A name that exists is that file alone, wildcard characters and all.
  EXPECT_EQ(Find(dir.File("a;b.wav")), std::vector<std::string>{"a;b.wav"});
  EXPECT_EQ(Find(dir.File("qu?.wav")), std::vector<std::string>{"qu?.wav"});
  EXPECT_EQ(Find(dir.File("st*r.wav")), std::vector<std::string>{"st*r.wav"});
  // No file has this exact name, so "?" acts as a wildcard again and matches the quotation mark.
  EXPECT_EQ(Find(dir.File("q?uote.wav")), std::vector<std::string>{"q\"uote.wav"});
  EXPECT_TRUE(Find(dir.File("missing/*")).empty());
}

TEST(FileFinder, FillsEntriesAndKeepsTheFolderPart) {
  ScopedTempDir dir;
  std::string path = dir.Write("five.wav", "12345");
  // 2021-03-04 05:06:07 UTC
  std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::from_sys(
                                             std::chrono::system_clock::from_time_t(1614834367)));
  FileFinder finder;
  FileInfoW entry;
  ASSERT_TRUE(finder.findFirst(W(dir.File("*.wav")), entry));
  EXPECT_EQ(U8(finder.folderW()), dir.path().string());
  EXPECT_EQ(U8(entry.name), "five.wav");
  EXPECT_EQ(entry.size, 5u);
  EXPECT_EQ(entry.attributes, kFileAttributeNormal);
  EXPECT_EQ(entry.shortName.length, 0);
  const FileTimeFields& t = entry.lastWrite;
  EXPECT_EQ((std::vector<int>{t.year, t.month, t.day, t.hour, t.minute, t.second}),
            (std::vector<int>{2021, 3, 4, 5, 6, 7}));
  // The first call runs out of matches and the second finds the search closed; both must simply
  // return false.
  EXPECT_FALSE(finder.findNext(entry));
  EXPECT_FALSE(finder.findNext(entry));  // no enumeration any more

  // The file is named "five.wav", so even a path without wildcards is matched without regard to
  // letter case.
  ASSERT_TRUE(FileInfoOf(W(dir.File("FIVE.wav")), entry, /*utcTimes=*/true));
  EXPECT_EQ(U8(entry.name), "five.wav");
  EXPECT_FALSE(FileInfoOf(W(dir.File("six.wav")), entry, true));
}

TEST(FileFinder, CallbackSkipsAndStops) {
  ScopedTempDir dir;
  for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav"}) dir.Write(name, "x");
  FileFinder finder;
  // Captures nothing, which is what lets the lambda convert to the plain function pointer that
  // setCallback takes.
  auto decide = [](const FileInfoW& entry, void*) {
    std::string name = U8(entry.name);
    return name == "b.wav"   ? FindDecision::kSkip
           : name == "d.wav" ? FindDecision::kStop
                             : FindDecision::kTake;
  };
  finder.setCallback(decide, nullptr);
  FileInfoW entry;
  ASSERT_TRUE(finder.findFirst(W(dir.File("*")), entry));
  EXPECT_EQ(U8(entry.name), "a.wav");
  // A single call goes from "a.wav" to "c.wav": the skipped entry is passed over inside findNext
  // and does not end the search.
  ASSERT_TRUE(finder.findNext(entry));
  EXPECT_EQ(U8(entry.name), "c.wav");
  EXPECT_FALSE(finder.findNext(entry));
  EXPECT_EQ(platform::ClassifyError(platform::LastSystemError()), platform::ErrorKind::kRequestAborted);
  // The search is closed by now, but the error still names the abort and not an invalid handle.
  EXPECT_FALSE(finder.findNext(entry));
  EXPECT_EQ(platform::ClassifyError(platform::LastSystemError()), platform::ErrorKind::kRequestAborted);
  // The callback stays set across searches; only the stop is forgotten.
  ASSERT_TRUE(finder.findFirst(W(dir.File("*")), entry));  // a new search starts afresh
  EXPECT_EQ(U8(entry.name), "a.wav");
}

}  // namespace
