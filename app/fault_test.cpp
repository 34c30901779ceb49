// Faults met by the real program: stops and failures while an existing target is being
// replaced, a disk that fills up, a folder that may not be written, a source that changes
// under the encode. After each the source is unchanged, the old target intact or the new one
// complete, and nothing partial is left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/batch_output.h"
#include "tests/flac_files.h"
#include "tests/korven_process.h"
#include "tests/temp_dir.h"
#include "tests/wav_writer.h"

namespace {

namespace fs = std::filesystem;

const std::string kOldMp3 = "the old MP3, kept until a new one is complete";



// A small file system of its own (tmpfs) at a folder, for a disk that fills up. Mounting needs
// root; without it the test is skipped.
class SmallDisk {
 public:
  SmallDisk(const std::string& folder, size_t bytes) : folder_(folder) {
    std::string options = "size=" + std::to_string(bytes);
    mounted_ = mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) umount(folder_.c_str());
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  // Makes the file system read-only (no file may be open for writing meanwhile).
  bool MakeReadOnly() const {
    return mount("tmpfs", folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

 private:
  std::string folder_;
  bool mounted_ = false;
};

// Every way an encode can end with an existing target: the old file stays exactly as it was
// unless a new, complete one replaced it, and nothing else is left beside it (SIGKILL, which
// the program cannot see, may leave its temporary dot-file).
TEST(Faults, ExistingTargetSurvivesEveryWayAnEncodeEnds) {
  struct Row {
    const char* name;
    KorvenProcess::Mode mode;
    void (*stop)(KorvenProcess&);  // null: the encode runs to its end
    int exitCode;
  } rows[] = {
      {"escape", KorvenProcess::Mode::kTerminal, [](KorvenProcess& p) { p.Write("\x1b"); }, 254},
      {"SIGTERM", KorvenProcess::Mode::kPipes, [](KorvenProcess& p) { p.Signal(SIGTERM); }, 254},
      // The second request ends the process at once, deleting the temporary file on the way.
      {"second stop signal", KorvenProcess::Mode::kPipes,
       [](KorvenProcess& p) {
         // Both arrive before the program can act on the first.
         p.Signal(SIGSTOP);
         p.Signal(SIGINT);
         p.Signal(SIGTERM);
         p.Signal(SIGCONT);
       },
       -1},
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
       {"/nologo", "a.wav;b.wav", "disk/a.mp3"},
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
}

// A target folder that may not be written: code 6 before anything is written, for a new
// target as for an existing one.
TEST(Faults, TargetFolderThatIsReadOnly) {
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
}

// A source cut short during its encode ends the data early: the MP3 holds what was read and
// is complete.
TEST(Faults, SourceThatShrinksDuringTheEncode) {
  ScopedTempDir dir;
  std::string a = dir.Write("a.wav", WavBytes({.frames = 44100 * 20}));
  KorvenProcess process({"/nologo", "a.wav"}, KorvenProcess::Mode::kPipes, dir.path());
  ASSERT_TRUE(process.WaitForOutput("%\r"));
  fs::resize_file(a, fs::file_size(a) / 2);
  KorvenResult result = process.Finish();
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(NormalizeBatchOutput(result.out).find("MP3 encode successful."), std::string::npos);
  EXPECT_EQ(ScopedTempDir::Names(dir.path()), (std::vector<std::string>{"a.mp3", "a.wav"}));
  EXPECT_TRUE(LooksLikeMp3(dir.File("a.mp3")));
}

}  // namespace
