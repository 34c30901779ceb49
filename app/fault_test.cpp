// Faults met by the real program: stops and failures while an existing target is being
// replaced, a disk that fills up, a folder that may not be written, a source that changes
// under the encode. After each the source is unchanged, the old target intact or the new one
// complete, and nothing partial is left.
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/batch_output.h"
#include "tests/flac_files.h"
#include "tests/korven_process.h"
#include "tests/small_disk.h"
#include "tests/system_helpers.h"
#include "tests/temp_dir.h"
#include "tests/wav_writer.h"

namespace {

namespace fs = std::filesystem;

const std::string kOldMp3 = "the old MP3, kept until a new one is complete";

#if !defined(_WIN32)
// Two stop signals that both arrive before the program can act on the first: the second ends
// the process at once, deleting what it was writing on the way.
void ForceEnd(KorvenProcess& process) {
  process.Signal(SIGSTOP);
  process.Signal(SIGINT);
  process.Signal(SIGTERM);
  process.Signal(SIGCONT);
}
#endif

// Every way an encode can end with an existing target: the old file stays exactly as it was
// unless a new, complete one replaced it, and nothing else is left beside it (SIGKILL, which
// the program cannot see, may leave its temporary dot-file).
TEST(Faults, ExistingTargetSurvivesEveryWayAnEncodeEnds) {
  SKIP_ON_WINDOWS(kSignals);
#if !defined(_WIN32)
  struct Row {
    const char* name;
    KorvenProcess::Mode mode;
    void (*stop)(KorvenProcess&);  // null: the encode runs to its end
    int exitCode;
  } rows[] = {
      {"escape", KorvenProcess::Mode::kTerminal, [](KorvenProcess& p) { p.Write("\x1b"); }, 254},
      {"SIGTERM", KorvenProcess::Mode::kPipes, [](KorvenProcess& p) { p.Signal(SIGTERM); }, 254},
      // The second request ends the process at once, deleting the temporary file on the way.
      {"second stop signal", KorvenProcess::Mode::kPipes, ForceEnd, -1},
      {"SIGKILL", KorvenProcess::Mode::kPipes, [](KorvenProcess& p) { p.Signal(SIGKILL); }, -1},
      {"completed", KorvenProcess::Mode::kPipes, nullptr, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScopedTempDir dir;
    std::string a = dir.Write("a.wav", row.stop ? LongWav() : WavBytes({.frames = 44100}));
    std::string old = dir.Write("a.mp3", kOldMp3);
    KorvenProcess process({"/nologo", "a.wav"}, row.mode, dir.path());
    if (row.stop) {
      ASSERT_TRUE(process.WaitForOutput("%\r"));
      row.stop(process);
    }
    KorvenResult result = process.Finish();
    EXPECT_EQ(result.exitCode, row.exitCode);
    std::vector<std::string> names = ScopedTempDir::Names(dir.path());
    if (std::string(row.name) == "SIGKILL" && names.size() == 3) {
      EXPECT_EQ(names[0], ".a.mp3.partial.mp3");
      names.erase(names.begin());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a.mp3", "a.wav"}));
    EXPECT_EQ(ScopedTempDir::Read(a), row.stop ? LongWav() : WavBytes({.frames = 44100}));
    if (row.stop) {
      EXPECT_EQ(ScopedTempDir::Read(old), kOldMp3);
    } else {
      EXPECT_TRUE(LooksLikeMp3(old));
      EXPECT_NE(NormalizeBatchOutput(result.out).find("MP3 size: "), std::string::npos);
    }
    if (row.mode != KorvenProcess::Mode::kPipes) {
      EXPECT_TRUE(process.LineMode());
    }
  }
#endif
}

// A FLAC source's MP3 replaces the old target with its tags already in it.
TEST(Faults, FlacSourceReplacesTheTargetOnlyOnceTagged) {
  ScopedTempDir dir;
  std::string flac =
      dir.Write("a.flac", FlacBytes({.frames = 44100, .comments = {{"TITLE", "Café"}}}));
  std::string old = dir.Write("a.mp3", kOldMp3);
  KorvenResult result = RunKorven({"/nologo", "a.flac"}, "", dir.path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(ScopedTempDir::Names(dir.path()), (std::vector<std::string>{"a.flac", "a.mp3"}));
  EXPECT_TRUE(LooksLikeMp3(old));
  EXPECT_EQ(ReadBasicTags(old).title, "Café");
}

// The disk fills while the MP3 is written: the failure line, the old target as it was, no
// temporary file, and the batch goes on. While the intermediate WAV file of a FLAC source is
// written: the decode fails, which ends the process, and the intermediate file is gone.
TEST(Faults, DiskFillsWhileTheMp3OrTheIntermediateFileIsWritten) {
  SKIP_ON_WINDOWS(kSmallDisk);
#if !defined(_WIN32)
  ScopedTempDir dir;
  std::string disk = dir.File("disk");
  fs::create_directory(disk);
  const std::string wav = WavBytes({.frames = 44100 * 10});  // about 400 KB of MP3
  const std::string flacBytes = FlacBytes({.frames = 44100 * 10});
  struct Row {
    const char* name;
    std::vector<std::string> args;
    size_t diskBytes;
    int exitCode;
    std::string shown;
  } rows[] = {
      {"MP3",
       {"/nologo", "a.wav", "disk/a.mp3"},
       flacBytes.size() + 64 * 1024,
       0,
       "Failed, code 7: Failed to write data to the target file\r\n"},
      {"intermediate WAV", {"/nologo", "disk/a.flac"}, flacBytes.size() + 256 * 1024, 1,
       "Failed to decode FLAC."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SmallDisk small(disk, row.diskBytes);
    if (!small.mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here";
    std::string a = dir.Write("a.wav", wav);
    dir.Write("b.wav", "not a WAV file");
    std::string flac = dir.Write("disk/a.flac", flacBytes);
    std::string old = dir.Write("disk/a.mp3", kOldMp3);
    KorvenResult result = RunKorven(row.args, "", dir.path());
    EXPECT_EQ(result.exitCode, row.exitCode);
    EXPECT_NE(NormalizeBatchOutput(result.out + result.err).find(row.shown), std::string::npos)
        << result.out << result.err;
    EXPECT_EQ(ScopedTempDir::Names(disk), (std::vector<std::string>{"a.flac", "a.mp3"}));
    EXPECT_EQ(ScopedTempDir::Read(old), kOldMp3);
    EXPECT_EQ(ScopedTempDir::Read(flac), flacBytes);
    EXPECT_EQ(ScopedTempDir::Read(a), wav);
  }
#endif
}

// A target folder that may not be written: code 6 before anything is written, for a new
// target as for an existing one.
TEST(Faults, TargetFolderThatIsReadOnly) {
  SKIP_ON_WINDOWS(kSmallDisk);
#if !defined(_WIN32)
  ScopedTempDir dir;
  std::string disk = dir.File("disk");
  fs::create_directory(disk);
  SmallDisk small(disk, 1024 * 1024);
  std::string old = dir.Write("disk/a.mp3", kOldMp3);
  std::string a = dir.Write("a.wav", WavBytes({.frames = 4410}));
  // Root writes into any folder, so a read-only file system stands in for it.
  bool readOnly = small.mounted() ? small.MakeReadOnly() : chmod(disk.c_str(), 0555) == 0;
  if (!readOnly || access(disk.c_str(), W_OK) == 0) GTEST_SKIP() << "no read-only folder here";
  for (const char* target : {"disk/a.mp3", "disk/new.mp3"}) {
    SCOPED_TRACE(target);
    KorvenResult result = RunKorven({"/nologo", "a.wav", target}, "", dir.path());
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(NormalizeBatchOutput(result.out),
              a + "\r\nFailed, code 6: Failed to create the target file\r\n");
    EXPECT_EQ(ScopedTempDir::Names(disk), std::vector<std::string>{"a.mp3"});
    EXPECT_EQ(ScopedTempDir::Read(old), kOldMp3);
  }
  if (!small.mounted()) chmod(disk.c_str(), 0755);
#endif
}

// A source cut short during its encode: what was read is a mix of what it was and what it
// is, so the file fails with a line saying so, no MP3 is written, and a later run converts it.
TEST(Faults, SourceThatShrinksDuringTheEncode) {
  ScopedTempDir dir;
  std::string a = dir.Write("a.wav", WavBytes({.frames = 44100 * 20}));
  KorvenProcess process({"/nologo", "a.wav"}, KorvenProcess::Mode::kPipes, dir.path());
  ASSERT_TRUE(process.WaitForOutput("%\r"));
  fs::resize_file(a, fs::file_size(a) / 2);
  KorvenResult result = process.Finish();
  EXPECT_EQ(result.exitCode, 0);
  std::string shown = NormalizeBatchOutput(result.out);
  EXPECT_NE(shown.find("MP3 encode successful.  T\r\n"
                       "The source changed while it was read; its MP3 was not written.\r\n"),
            std::string::npos)
      << shown;
  EXPECT_EQ(shown.find("MP3 size: "), std::string::npos) << shown;
  EXPECT_EQ(ScopedTempDir::Names(dir.path()), (std::vector<std::string>{"a.wav"}));
  result = RunKorven({"/nologo", "a.wav"}, "", dir.path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(LooksLikeMp3(dir.File("a.mp3")));
}

// The disk fills while the FLAC file's tags are written into the new MP3: "Failed to copy meta
// tags.", and the cut MP3 never takes the old target's place; nothing is left on the disk but
// the old target.
TEST(Faults, DiskFillsWhileTheTagsAreWritten) {
  SKIP_ON_WINDOWS(kSmallDisk);
#if !defined(_WIN32)
  ScopedTempDir dir;
  std::string disk = dir.File("disk");
  fs::create_directory(disk);
  // A long comment makes a tag far larger than the room the disk has left after the encode.
  const std::string comment(400000, 'x');
  dir.Write("a.flac", FlacBytes({.frames = 44100 * 5, .comments = {{"COMMENT", comment}}}));
  // The MP3 as it is before the tags: the same encode of a FLAC file without them.
  dir.Write("bare.flac", FlacBytes({.frames = 44100 * 5, .commentBlock = false}));
  ASSERT_EQ(RunKorven({"/nologo", "bare.flac", "bare.mp3"}, "", dir.path()).exitCode, 0);
  size_t mp3Bytes = fs::file_size(dir.File("bare.mp3"));
  SmallDisk small(disk, (mp3Bytes + 4096 + 100 * 1024) / 4096 * 4096);
  if (!small.mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here";
  std::string old = dir.Write("disk/a.mp3", kOldMp3);
  KorvenResult result = RunKorven({"/nologo", "a.flac", "disk/a.mp3"}, "", dir.path());
  EXPECT_EQ(result.exitCode, 0);
  std::string shown = NormalizeBatchOutput(result.out);
  EXPECT_NE(shown.find("MP3 encode successful.  T\r\nFailed to copy meta tags.\r\n"),
            std::string::npos)
      << shown;
  EXPECT_EQ(shown.find("MP3 size: "), std::string::npos) << shown;
  EXPECT_EQ(ScopedTempDir::Names(disk), std::vector<std::string>{"a.mp3"});
  EXPECT_EQ(ScopedTempDir::Read(old), kOldMp3);
  EXPECT_EQ(ScopedTempDir::Names(dir.path()),
            (std::vector<std::string>{"a.flac", "bare.flac", "bare.mp3", "disk"}));
#endif
}

// A second stop signal while a FLAC source's MP3 is encoded ends the process at once: neither
// the temporary MP3 nor the intermediate WAV file is left.
TEST(Faults, SecondStopSignalDuringAFlacEncodeLeavesNoIntermediateFile) {
  SKIP_ON_WINDOWS(kSignals);
#if !defined(_WIN32)
  ScopedTempDir dir;
  std::string flac = dir.Write("a.flac", FlacBytes({.frames = 44100 * 120}));
  KorvenProcess process({"/nologo", "a.flac"}, KorvenProcess::Mode::kPipes, dir.path());
  ASSERT_TRUE(process.WaitForOutput("FLAC decode successful."));
  // The decode's percentages came before; the encode is under way once its MP3 is being
  // written (and then registered, a moment after its creation).
  for (int i = 0; i < 1000 && !fs::exists(dir.File(".a.mp3.partial.mp3")); ++i) usleep(10000);
  ASSERT_TRUE(fs::exists(dir.File(".a.mp3.partial.mp3")));
  usleep(100000);
  ForceEnd(process);
  KorvenResult result = process.Finish();
  EXPECT_EQ(result.exitCode, -1);
  EXPECT_EQ(ScopedTempDir::Names(dir.path()), std::vector<std::string>{"a.flac"});
#endif
}

// Far more workers than a fixed table of files could hold: a forced end removes every
// temporary MP3 and intermediate file they are writing.
TEST(Faults, ForcedEndOfManyWorkersLeavesNothingPartial) {
  SKIP_ON_WINDOWS(kSignals);
#if !defined(_WIN32)
  ScopedTempDir dir;
  const std::string wav = WavBytes({.frames = 44100 * 30});
  const std::string flac = FlacBytes({.frames = 44100 * 30});
  std::vector<std::string> expected;
  for (int i = 0; i < 24; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%02d.%s", i, i % 2 ? "wav" : "flac");
    dir.Write(name, i % 2 ? wav : flac);
    expected.push_back(name);
  }
  KorvenProcess process({"/nologo", "/j24", "*.*"}, KorvenProcess::Mode::kPipes, dir.path());
  ASSERT_TRUE(process.WaitForOutput("%\r"));
  // Every worker has begun writing by then.
  for (int wait = 0; wait < 200; ++wait) {
    int partial = 0;
    for (const std::string& name : ScopedTempDir::Names(dir.path()))
      if (name.find(".partial") != std::string::npos) ++partial;
    if (partial >= 17) break;
    usleep(50 * 1000);
  }
  ForceEnd(process);
  KorvenResult result = process.Finish();
  EXPECT_EQ(result.exitCode, -1);
  std::vector<std::string> left;
  for (const std::string& name : ScopedTempDir::Names(dir.path()))
    if (name.find(".mp3") == std::string::npos) left.push_back(name);
  EXPECT_EQ(left, expected);
  for (const std::string& name : ScopedTempDir::Names(dir.path()))
    EXPECT_EQ(name.find(".partial"), std::string::npos) << name;
#endif
}

// A temporary MP3 left by SIGKILL goes when a later run writes the same target; one that a
// running process is writing stays, and that process finishes its MP3.
TEST(Faults, LeftoverTemporaryFileIsRemovedOnlyWhenNobodyWritesIt) {
  ScopedTempDir dir;
  dir.Write("a.wav", WavBytes({.frames = 44100}));
  dir.Write(".a.mp3.partial.mp3", "left by a killed run");
  dir.Write(".a.mp3.partial-2.mp3", "left by another");
  ASSERT_EQ(RunKorven({"/nologo", "a.wav"}, "", dir.path()).exitCode, 0);
  EXPECT_EQ(ScopedTempDir::Names(dir.path()), (std::vector<std::string>{"a.mp3", "a.wav"}));

  fs::remove(dir.File("a.mp3"));
  std::string longWav = dir.Write("long.wav", LongWav());
  KorvenProcess running({"/nologo", "long.wav", "a.mp3"}, KorvenProcess::Mode::kPipes,
                        dir.path());
  ASSERT_TRUE(running.WaitForOutput("%\r"));
  ASSERT_TRUE(fs::exists(dir.File(".a.mp3.partial.mp3")));
  KorvenResult second = RunKorven({"/nologo", "a.wav"}, "", dir.path());
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_TRUE(fs::exists(dir.File(".a.mp3.partial.mp3")));
  KorvenResult first = running.Finish();
  EXPECT_EQ(first.exitCode, 0);
  EXPECT_TRUE(LooksLikeMp3(dir.File("a.mp3")));
  EXPECT_GT(fs::file_size(dir.File("a.mp3")), 1000000u);  // the long one, finished last
  EXPECT_EQ(ScopedTempDir::Names(dir.path()),
            (std::vector<std::string>{"a.mp3", "a.wav", "long.wav"}));
}

// A FLAC source in a folder that may not be written: the intermediate file goes beside the MP3
// target, where the /ai line shows it and /kif keeps it; when that folder may not be written
// either, to the temporary folder (and the encode then fails to create the MP3 there, which
// removes the intermediate file again).
TEST(Faults, FlacSourceInAReadOnlyFolder) {
  SKIP_ON_WINDOWS(kSmallDisk);
#if !defined(_WIN32)
  ScopedTempDir dir;
  std::string ro = dir.File("ro");
  fs::create_directory(ro);
  fs::create_directory(dir.File("out"));
  fs::create_directory(dir.File("tmp"));
  SmallDisk small(ro, 4 * 1024 * 1024);
  if (!small.mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here";
  std::string flac = dir.Write("ro/a.flac", FlacBytes({.frames = 22050}));
  if (!small.MakeReadOnly()) GTEST_SKIP() << "no read-only folder here";
  const std::string target = dir.File("out/a.mp3");
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "/kif" : "without /kif");
    std::vector<std::string> args = {"/nologo", "/ai", "ro/a.flac", target};
    if (keep) args.insert(args.begin() + 1, "/kif");
    KorvenResult result = RunKorven(args, "", dir.path());
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.out.find("       File: " + dir.File("out/a.wav") + "\r\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("MP3 size: "), std::string::npos);
    EXPECT_TRUE(LooksLikeMp3(target));
    const std::vector<std::string> left =
        keep ? std::vector<std::string>{"a.mp3", "a.wav"} : std::vector<std::string>{"a.mp3"};
    EXPECT_EQ(ScopedTempDir::Names(dir.File("out")), left);
    fs::remove(dir.File("out/a.wav"));
  }
  // Its own folder as the target's: the temporary folder.
  KorvenProcess process({"-c", "TMPDIR=\"$0\" exec \"$@\"", dir.File("tmp"),
                         std::string(KORVEN_BIN_DIR) + "/korven", "/nologo", "/ai", "ro/a.flac"},
                        KorvenProcess::Mode::kPipes, dir.path(), "/bin/sh");
  KorvenResult result = process.Finish();
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.out.find("       File: " + dir.File("tmp/a.wav") + "\r\n"), std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("Failed, code 6: Failed to create the target file\r\n"),
            std::string::npos);
  EXPECT_TRUE(ScopedTempDir::Names(dir.File("tmp")).empty());
  EXPECT_EQ(ScopedTempDir::Names(ro), std::vector<std::string>{"a.flac"});
#endif
}

}  // namespace
