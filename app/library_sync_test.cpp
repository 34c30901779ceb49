// /sync through the real program: every action (pass over, retag, move, convert, remove) on a
// small library that is edited between runs the way taggers and collectors edit it, /dry,
// and the faults: a damaged FLAC among good ones, a stop, two runs at once, a killed run.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/source_record.h"
#include "tests/batch_output.h"
#include "tests/flac_files.h"
#include "tests/korven_process.h"
#include "tests/small_disk.h"
#include "tests/system_helpers.h"
#include "tests/temp_dir.h"
#include "tests/text_helpers.h"
#include "tests/wav_writer.h"

namespace {

namespace fs = std::filesystem;

#if defined(_WIN32)
const std::string kSeparator = "\\";
#else
const std::string kSeparator = "/";
#endif

// The bytes of an MP3 file between its ID3v2 tag and its ID3v1 tag: its audio frames.
std::string AudioFrames(const std::string& path) {
  std::string bytes = ScopedTempDir::Read(path);
  size_t begin = 0, end = bytes.size();
  if (bytes.size() >= 10 && bytes.compare(0, 3, "ID3") == 0) {
    const auto b = [&](int i) { return static_cast<size_t>(static_cast<unsigned char>(bytes[i])); };
    begin = 10 + (b(6) << 21 | b(7) << 14 | b(8) << 7 | b(9));
  }
  if (end >= begin + 128 && bytes.compare(end - 128, 3, "TAG") == 0) end -= 128;
  return begin < end ? bytes.substr(begin, end - begin) : std::string();
}

// The files below a folder, relative to it, sorted, hidden ones (the lock) left out.
std::vector<std::string> Tree(const fs::path& folder) {
  std::vector<std::string> names;
  if (!fs::exists(folder)) return names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_directory() && name[0] != '.')
      names.push_back(fs::relative(entry.path(), folder).generic_string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class SyncTest : public testing::Test {
 protected:
  void SetUp() override {
    Put("A/1 One.flac", Flac("One", 4410));
    Put("A/2 Two.flac", Flac("Two", 4500));
    Put("B/3 Three.wav", WavBytes({.frames = 4410}));
  }

  static std::string Flac(const std::string& title, int64_t frames,
                          std::vector<FlacPicture> pictures = {}) {
    return FlacBytes({.frames = frames, .comments = {{"TITLE", title}}, .pictures = pictures});
  }
  std::string Put(const std::string& name, const std::string& bytes) const {
    fs::create_directories(fs::path(dir_.File("lib/" + name)).parent_path());
    return dir_.Write("lib/" + name, bytes);
  }
  // Rewrites a source with new bytes, keeping its modification time (as many taggers do).
  void RewriteKeepingTime(const std::string& name, const std::string& bytes) const {
    const fs::path path = dir_.File("lib/" + name);
    const auto time = fs::last_write_time(path);
    dir_.Write("lib/" + name, bytes);
    fs::last_write_time(path, time);
  }
  std::string Mp3(const std::string& name) const { return dir_.File("out/" + name); }

  KorvenResult Sync(std::vector<std::string> extra = {}) const {
    std::vector<std::string> args = {"/nologo", "/sync"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(dir_.File("lib/*.flac") + ";*.wav /s");
    args.push_back(dir_.File("out/"));
    return RunKorven(args, "", dir_.path());
  }

  ScopedTempDir dir_;
};

TEST_F(SyncTest, EveryActionFromTheRecordsAndTheSources) {
  KorvenResult first = Sync();
  ASSERT_EQ(first.exitCode, 0) << first.out;
  EXPECT_EQ(Tree(dir_.path() / "out"),
            (std::vector<std::string>{"A/1 One.mp3", "A/2 Two.mp3", "B/3 Three.mp3"}));
  const std::string oneAudio = AudioFrames(Mp3("A/1 One.mp3"));
  const auto twoTime = fs::last_write_time(Mp3("A/2 Two.mp3"));

  // Nothing to do: not a line, and no MP3 rewritten; a touched source is passed over too.
  fs::last_write_time(dir_.File("lib/A/2 Two.flac"), fs::file_time_type::clock::now());
  fs::last_write_time(dir_.File("lib/B/3 Three.wav"), fs::file_time_type::clock::now());
  KorvenResult again = Sync({"/summary"});
  EXPECT_EQ(again.exitCode, 0);
  EXPECT_EQ(again.out, "\r\nSummary: 0 converted, 0 retagged, 0 moved, 0 removed, "
                       "3 passed over, 0 failed\r\n");
  EXPECT_EQ(fs::last_write_time(Mp3("A/2 Two.mp3")), twoTime);

  // A tag edit that kept the file's time, a cover added beside the album, a folder renamed, a
  // source deleted, a new one: one line each, and the audio of a retagged MP3 byte for byte.
  RewriteKeepingTime("A/1 One.flac", Flac("One, edited", 4410));
  Put("A/cover.jpg", "\xff\xd8 cover \xff\xd9");
  fs::rename(dir_.File("lib/B"), dir_.File("lib/C"));
  fs::remove(dir_.File("lib/A/2 Two.flac"));
  Put("A/4 Four.flac", Flac("Four", 4600));
  KorvenResult dry = Sync({"/dry"});
  EXPECT_EQ(dry.exitCode, 0) << dry.out;
  EXPECT_EQ(NormalizeBatchOutput(dry.out),
            "Retag: " + Mp3("A/1 One.mp3") + "\r\nConvert: " + dir_.File("lib/A/4 Four.flac") +
                "\r\nMove: " + Mp3("B/3 Three.mp3") + " to " + Mp3("C/3 Three.mp3") +
                "\r\nRemove: " + Mp3("A/2 Two.mp3") +
                "\r\nPlan: 1 to convert, 1 to retag, 1 to move, 1 to remove, 0 to pass over\r\n");
  EXPECT_EQ(Tree(dir_.path() / "out"),
            (std::vector<std::string>{"A/1 One.mp3", "A/2 Two.mp3", "B/3 Three.mp3"}));

  KorvenResult sync = Sync({"/summary"});
  EXPECT_EQ(sync.exitCode, 0) << sync.out;
  const std::string shown = NormalizeBatchOutput(sync.out);
  for (const std::string& line :
       {"Retagged: " + Mp3("A/1 One.mp3") + "\r\n",
        "Moved: " + Mp3("B/3 Three.mp3") + " to " + Mp3("C/3 Three.mp3") + "\r\n",
        "Removed: " + Mp3("A/2 Two.mp3") + "\r\n",
        "Decoding FLAC " + dir_.File("lib/A/4 Four.flac") + "\r\n",
        std::string("Summary: 1 converted, 1 retagged, 1 moved, 1 removed, 0 passed over, "
                    "0 failed\r\n")})
    EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
  EXPECT_EQ(Tree(dir_.path() / "out"),
            (std::vector<std::string>{"A/1 One.mp3", "A/4 Four.mp3", "C/3 Three.mp3"}));
  // The emptied folder went with the moved MP3.
  EXPECT_FALSE(fs::exists(Mp3("B")));
  EXPECT_EQ(AudioFrames(Mp3("A/1 One.mp3")), oneAudio);
  Id3v2Contents tag = ReadId3v2(Mp3("A/1 One.mp3"));
  EXPECT_EQ(tag.fields["TITLE"], std::vector<std::string>{"One, edited"});
  ASSERT_EQ(tag.pictures.size(), 1u);
  EXPECT_EQ(tag.pictures[0].data, "\xff\xd8 cover \xff\xd9");
  SourceRecord moved;
  ASSERT_TRUE(ReadRecordOf(W(Mp3("C/3 Three.mp3")), moved));
  EXPECT_EQ(U8(moved.path), TextOfPath(fs::path("C") / "3 Three.wav"));

  // A changed cover is a retag; a tag edit that changed the file's time too.
  Put("A/cover.jpg", "\xff\xd8 another cover \xff\xd9");
  Put("A/4 Four.flac", Flac("Four, edited", 4600));
  sync = Sync();
  // Each changed file is a block of its own, an empty line between blocks.
  EXPECT_EQ(NormalizeBatchOutput(sync.out), "Retagged: " + Mp3("A/1 One.mp3") +
                                                "\r\n\r\nRetagged: " + Mp3("A/4 Four.mp3") +
                                                "\r\n");
  EXPECT_EQ(ReadId3v2(Mp3("A/1 One.mp3")).pictures[0].data, "\xff\xd8 another cover \xff\xd9");

  // New audio under an old name, and other settings, convert.
  RewriteKeepingTime("A/1 One.flac", Flac("One, edited", 4800));
  sync = Sync({"/summary"});
  EXPECT_NE(sync.out.find("Summary: 1 converted, 0 retagged, 0 moved, 0 removed, 2 passed over"),
            std::string::npos)
      << sync.out;
  sync = Sync({"/summary", "/vbr"});
  EXPECT_NE(sync.out.find("Summary: 3 converted, 0 retagged"), std::string::npos) << sync.out;
}

// An MP3 without the record is never removed, moved or retagged; at a source's target it is
// replaced only when it is older than the source.
TEST_F(SyncTest, Mp3sWithoutTheRecordAreLeftAlone) {
  const std::string foreign = dir_.Write("foreign.mp3", "not ours");
  fs::create_directories(dir_.File("out/A"));
  fs::copy_file(foreign, Mp3("A/1 One.mp3"));
  fs::copy_file(foreign, Mp3("A/Elsewhere.mp3"));
  fs::last_write_time(Mp3("A/1 One.mp3"),
                      fs::last_write_time(dir_.File("lib/A/1 One.flac")) + std::chrono::hours(1));
  fs::copy_file(foreign, Mp3("A/2 Two.mp3"));
  fs::last_write_time(Mp3("A/2 Two.mp3"),
                      fs::last_write_time(dir_.File("lib/A/2 Two.flac")) - std::chrono::hours(1));
  KorvenResult sync = Sync({"/summary"});
  EXPECT_EQ(sync.exitCode, 0) << sync.out;
  EXPECT_NE(sync.out.find("Summary: 2 converted, 0 retagged, 0 moved, 0 removed, 1 passed over"),
            std::string::npos)
      << sync.out;
  EXPECT_EQ(ScopedTempDir::Read(Mp3("A/1 One.mp3")), "not ours");
  EXPECT_EQ(ScopedTempDir::Read(Mp3("A/Elsewhere.mp3")), "not ours");
  EXPECT_NE(ScopedTempDir::Read(Mp3("A/2 Two.mp3")), "not ours");
  // Sources that are all gone (a library not mounted) remove nothing either.
  fs::remove_all(dir_.File("lib"));
  fs::create_directories(dir_.File("lib"));
  sync = Sync();
  EXPECT_EQ(Tree(dir_.path() / "out"),
            (std::vector<std::string>{"A/1 One.mp3", "A/2 Two.mp3", "A/Elsewhere.mp3",
                                      "B/3 Three.mp3"}));
}

// A damaged FLAC among good ones fails alone (exit 3), and a later run retries it.
TEST_F(SyncTest, DamagedFlacFailsAloneAndIsRetried) {
  std::string damaged = Flac("Bad", 44100);
  for (size_t i = damaged.size() / 2; i < damaged.size() / 2 + 3000; ++i) damaged[i] = '\x55';
  const std::string bad = Put("A/0 Bad.flac", damaged);
  KorvenResult sync = Sync({"/j2"});
  EXPECT_EQ(sync.exitCode, 3) << sync.out;
  EXPECT_NE(sync.out.find("Failed to decode FLAC."), std::string::npos);
  EXPECT_EQ(Tree(dir_.path() / "out"),
            (std::vector<std::string>{"A/1 One.mp3", "A/2 Two.mp3", "B/3 Three.mp3"}));
  Put("A/0 Bad.flac", Flac("Good now", 4410));
  sync = Sync({"/summary"});
  EXPECT_EQ(sync.exitCode, 0) << sync.out;
  EXPECT_NE(sync.out.find("Summary: 1 converted, 0 retagged, 0 moved, 0 removed, 3 passed over"),
            std::string::npos)
      << sync.out;
}

// A second /sync on the target folder while one runs ends at once with exit code 4 and says
// which process holds it; a stop prints the summary of what was done; a killed run's files
// are cleaned up by the next, which converts what is missing.
TEST_F(SyncTest, TwoRunsAtOnceAStopAndAKill) {
  SKIP_ON_WINDOWS(kSignals);
#if !defined(_WIN32)
  fs::copy_file(LongFlacPath(), dir_.File("lib/A/0 Long.flac"));
  KorvenProcess first({"/nologo", "/sync", "/summary", dir_.File("lib/*.flac") + ";*.wav /s",
                       dir_.File("out/")},
                      KorvenProcess::Mode::kPipes, dir_.path());
  ASSERT_TRUE(first.WaitForOutput("%\r"));
  KorvenResult second = Sync();
  EXPECT_EQ(second.exitCode, 4) << second.out;
  EXPECT_NE(second.out.find("is being synchronised by another run (process "), std::string::npos)
      << second.out;
  first.Signal(SIGKILL);
  first.Finish();
  KorvenProcess stopped({"/nologo", "/sync", "/summary", dir_.File("lib/*.flac") + ";*.wav /s",
                         dir_.File("out/")},
                        KorvenProcess::Mode::kPipes, dir_.path());
  ASSERT_TRUE(stopped.WaitForOutput("%\r"));
  stopped.Signal(SIGTERM);
  KorvenResult result = stopped.Finish();
  EXPECT_EQ(result.exitCode, 1) << result.out;
  EXPECT_NE(result.out.find("Summary: 0 converted"), std::string::npos) << result.out;
  // Nothing of the killed or stopped runs is left, and the short sources convert.
  fs::remove(dir_.File("lib/A/0 Long.flac"));
  result = Sync({"/summary"});
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_NE(result.out.find("Summary: 3 converted"), std::string::npos) << result.out;
  std::vector<std::string> all;
  for (const auto& entry : fs::recursive_directory_iterator(dir_.File("out")))
    if (!entry.is_directory()) all.push_back(entry.path().filename().string());
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, (std::vector<std::string>{".korven-sync.lock", ".korven-sync.owner",
                                           "1 One.mp3", "2 Two.mp3", "3 Three.mp3"}));
#endif
}

// A symbolic link inside the mirror is not written through: a linked folder fails its files
// with a line saying so.
TEST_F(SyncTest, LinkedFolderInTheMirrorIsNotWrittenThrough) {
  SKIP_ON_WINDOWS(kSymbolicLinks);
  fs::create_directories(dir_.File("elsewhere"));
  fs::create_directories(dir_.File("out"));
  fs::create_directory_symlink(dir_.File("elsewhere"), dir_.File("out/A"));
  KorvenResult sync = Sync();
  EXPECT_EQ(sync.exitCode, 3) << sync.out;
  EXPECT_NE(sync.out.find("is a symbolic link; the mirror is not written through it."),
            std::string::npos)
      << sync.out;
  EXPECT_TRUE(fs::is_empty(dir_.File("elsewhere")));
}

// What a run does not see is not gone: the sources of another share (of a list whose entries
// lie outside the current folder, whose MP3s go by name alone, and of sources taken from
// several folders) keep their MP3s, run after run.
TEST_F(SyncTest, AnotherSharesSourcesAreNotGone) {
  for (int i = 4; i <= 9; ++i) Put("B/" + std::to_string(i) + ".wav", WavBytes({.frames = 441}));
  const std::vector<std::string> all = {"1 One.mp3", "2 Two.mp3", "3 Three.mp3", "4.mp3",
                                        "5.mp3",     "6.mp3",     "7.mp3",       "8.mp3",
                                        "9.mp3"};
  fs::create_directories(dir_.File("cwd"));
  std::string list;
  for (const char* name : {"A/1 One.flac", "A/2 Two.flac", "B/3 Three.wav", "B/4.wav", "B/5.wav",
                           "B/6.wav", "B/7.wav", "B/8.wav", "B/9.wav"}) {
    list += dir_.File(std::string("lib/") + name) + "\n";
  }
  dir_.Write("list.txt", list);
  const auto shard = [&](int k, std::vector<std::string> what, const std::string& out) {
    std::vector<std::string> args = {"/nologo", "/sync", "/summary",
                                     "/shard" + std::to_string(k) + ",2"};
    args.insert(args.end(), what.begin(), what.end());
    args.push_back(dir_.File(out) + kSeparator);
    return RunKorven(args, "", dir_.File("cwd"));
  };
  for (int round = 0; round < 2; ++round) {
    for (int k = 0; k < 2; ++k) {
      SCOPED_TRACE("list, round " + std::to_string(round) + ", share " + std::to_string(k));
      const KorvenResult run = shard(k, {"/list", dir_.File("list.txt")}, "flat");
      EXPECT_EQ(run.exitCode, 0) << run.out;
      EXPECT_EQ(run.out.find("Removed"), std::string::npos) << run.out;
      if (round == 0) {
        EXPECT_EQ(run.out.find(" 0 converted"), std::string::npos) << run.out;
      }
    }
  }
  EXPECT_EQ(Tree(dir_.File("flat")), all);

  // A share without a source in one of the folders the sources come from.
  const std::string sources = dir_.File("lib/A/1 One.flac") + ";" + dir_.File("lib/B/*.wav");
  for (int k = 0; k < 2; ++k) shard(k, {sources}, "split");
  for (int k = 0; k < 2; ++k) {
    const KorvenResult again = shard(k, {sources}, "split");
    EXPECT_EQ(again.out.find("Removed"), std::string::npos) << again.out;
  }
  std::vector<std::string> split = all;
  split.erase(split.begin() + 1);  // 2 Two.mp3
  EXPECT_EQ(Tree(dir_.File("split")), split);
}

#if !defined(_WIN32)
// A source folder the system does not let the run read: its MP3s are not taken for gone. An
// MP3 that cannot be removed is a failure. A link in the mirror goes without its file changing.
TEST_F(SyncTest, WhatCannotBeSeenOrRemovedIsNoSuccess) {
  ASSERT_EQ(Sync().exitCode, 0);
  const auto restricted = [&](std::vector<std::string> extra) {
    std::vector<std::string> command = {std::string(KORVEN_BIN_DIR) + "/korven", "/nologo",
                                        "/sync", "/yes"};
    command.insert(command.end(), extra.begin(), extra.end());
    command.push_back(dir_.File("lib/*.flac") + ";*.wav /s");
    command.push_back(dir_.File("out/"));
    return RunMeetingPermissions(command, dir_.path());
  };
  fs::permissions(dir_.File("lib/B"), fs::perms::none);
  const KorvenResult closed = restricted({});
  fs::permissions(dir_.File("lib/B"), fs::perms::owner_all);
  EXPECT_EQ(closed.out.find("Removed"), std::string::npos) << closed.out;
  EXPECT_TRUE(fs::exists(Mp3("B/3 Three.mp3")));

  fs::remove(dir_.File("lib/B/3 Three.wav"));
  fs::permissions(dir_.File("out/B"), fs::perms::owner_read | fs::perms::owner_exec);
  const KorvenResult kept = restricted({"/summary"});
  fs::permissions(dir_.File("out/B"), fs::perms::owner_all);
  EXPECT_EQ(kept.exitCode, 3) << kept.out;
  EXPECT_NE(kept.out.find("Failed to remove"), std::string::npos) << kept.out;
  EXPECT_NE(kept.out.find("0 removed, 2 passed over, 1 failed"), std::string::npos) << kept.out;
  EXPECT_NE(kept.out.find("Failed: " + Mp3("B/3 Three.mp3")), std::string::npos) << kept.out;

  // The MP3 moved out of the mirror, a link to it in its place, read-only.
  fs::create_directories(dir_.File("elsewhere"));
  fs::rename(Mp3("B/3 Three.mp3"), dir_.File("elsewhere/3.mp3"));
  fs::permissions(dir_.File("elsewhere/3.mp3"), fs::perms::owner_read);
  fs::create_symlink(dir_.File("elsewhere/3.mp3"), Mp3("B/3 Three.mp3"));
  const KorvenResult removed = Sync({"/yes"});
  EXPECT_NE(removed.out.find("Removed: " + Mp3("B/3 Three.mp3")), std::string::npos) << removed.out;
  EXPECT_FALSE(fs::is_symlink(Mp3("B/3 Three.mp3")));
  EXPECT_EQ(fs::status(dir_.File("elsewhere/3.mp3")).permissions(), fs::perms::owner_read);
}
#endif

// A WAV file's tags (its LIST/INFO chunk) edited: a retag carries the new title.
TEST_F(SyncTest, WavTagEditIsARetag) {
  using namespace riff_test;
  const std::string data(17640, '\x11');
  auto wav = [&](const std::string& title) {
    return Riff(Chunk("fmt ", FmtBody(1, 2, 44100, 16)) + Chunk("LIST", "INFO" + Chunk("INAM", title + '\0')) +
                Chunk("data", data));
  };
  Put("B/3 Three.wav", wav("First"));
  ASSERT_EQ(Sync().exitCode, 0);
  EXPECT_EQ(ReadBasicTags(Mp3("B/3 Three.mp3")).title, "First");
  const std::string audio = AudioFrames(Mp3("B/3 Three.mp3"));
  RewriteKeepingTime("B/3 Three.wav", wav("Second"));
  KorvenResult sync = Sync();
  EXPECT_EQ(NormalizeBatchOutput(sync.out), "Retagged: " + Mp3("B/3 Three.mp3") + "\r\n");
  EXPECT_EQ(ReadBasicTags(Mp3("B/3 Three.mp3")).title, "Second");
  EXPECT_EQ(AudioFrames(Mp3("B/3 Three.mp3")), audio);
}

// A full disk during a retag or a move leaves the MP3 as it was, and nothing beside it.
TEST_F(SyncTest, FullDiskLeavesTheMp3AsItWas) {
  SKIP_ON_WINDOWS(kSmallDisk);
#if !defined(_WIN32)
  ASSERT_EQ(Sync().exitCode, 0);
  const std::string disk = dir_.File("disk");
  fs::create_directory(disk);
  const size_t mp3Bytes = fs::file_size(Mp3("A/1 One.mp3"));
  SmallDisk small(disk, (4 * mp3Bytes + 64 * 1024) / 4096 * 4096);
  if (!small.mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here";
  fs::copy(dir_.File("out"), disk + "/out", fs::copy_options::recursive);
  const std::string mp3 = disk + "/out/A/1 One.mp3";
  const std::string before = ScopedTempDir::Read(mp3);
  // A tag far larger than the room left, and a renamed folder.
  RewriteKeepingTime("A/1 One.flac",
                     FlacBytes({.frames = 4410, .comments = {{"COMMENT", std::string(400000, 'x')}}}));
  fs::rename(dir_.File("lib/B"), dir_.File("lib/C"));
  const std::string wavMp3 = disk + "/out/B/3 Three.mp3";
  const std::string wavBefore = ScopedTempDir::Read(wavMp3);
  // The disk full but for less than one MP3: the move's copy cannot fit either.
  const auto room = fs::space(disk).available;
  ASSERT_GT(room, mp3Bytes / 2);
  dir_.Write("disk/filler", std::string(room - mp3Bytes / 2, 'f'));
  KorvenResult sync = RunKorven({"/nologo", "/sync", dir_.File("lib/*.flac") + ";*.wav /s",
                                 disk + "/out/"},
                                "", dir_.path());
  EXPECT_EQ(sync.exitCode, 3) << sync.out;
  EXPECT_NE(sync.out.find("Failed to rewrite the tag of \"" + mp3 + "\"; the MP3 stays as it was."),
            std::string::npos)
      << sync.out;
  EXPECT_NE(sync.out.find("Failed to rewrite the tag of \"" + wavMp3 + "\""), std::string::npos)
      << sync.out;
  EXPECT_EQ(ScopedTempDir::Read(mp3), before);
  EXPECT_EQ(ScopedTempDir::Read(wavMp3), wavBefore);
  EXPECT_EQ(Tree(disk + "/out"),
            (std::vector<std::string>{"A/1 One.mp3", "A/2 Two.mp3", "B/3 Three.mp3"}));
  EXPECT_FALSE(fs::exists(disk + "/out/C"));
#endif
}

// /sync needs a folder target.
TEST_F(SyncTest, NeedsAFolderTarget) {
  KorvenResult result =
      RunKorven({"/nologo", "/sync", dir_.File("lib/A/1 One.flac"), "x.mp3"}, "", dir_.path());
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_EQ(result.out, "The /sync switch needs a folder target: a target that ends with \"" +
                            kSeparator + "\" or names a folder.\r\n");
}

}  // namespace
