/*
 * Exercises DiskFile against real files: opening modes, error codes and texts, positions, path
 * forms, large writes and sharing between openers. Each test makes its own ScopedTempDir, puts a
 * file there or names a missing one, opens it with one of the flag sets below, and compares codes,
 * texts and positions with the expected ones. File content is read back with ScopedTempDir::Read,
 * independently of the DiskFile under test. Several tests reopen the same object on purpose, so
 * the order of their steps matters.
 */
#include "files/disk_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/fatal.h"
#include "files/file_error.h"
#include "tests/held_file.h"
#include "tests/system_helpers.h"
#include "tests/temp_dir.h"
#include "tests/text_helpers.h"

namespace {

// Works out to 0x1 | 0x10 | 0x100 = 0x111. NoSharingRetry is left out, so an open refused by
// another holder costs the full series of pauses; tests that expect kLocked without waiting add
// that flag.
constexpr uint32_t kReadOnlyOpen = DiskFile::OpenExisting | DiskFile::NoWrite | DiskFile::ShareRead;
// Empties an existing file when it succeeds, so it also shows whether a refused open leaves the
// content alone.
constexpr uint32_t kTargetOpen = DiskFile::CreateAlways;  // read and write, no sharing

// The UTF-8 path convention for 8-bit opens.
std::string Marked(const std::string& path) {
  // The bar is a mark and no part of the name: "|/tmp/a.wav" opens /tmp/a.wav.
  return "|" + path;
}

// Takes one object through closed, read-only, closed and write-only states. errorText() holds the
// latest failure until the next one, so each text check has to follow directly on the call it
// belongs to.
TEST(DiskFile, ReadsAndWritesFailWithTheirTexts) {
  ScopedTempDir dir;
  std::string path = dir.Write("five.bin", "12345");
  DiskFile file;
  char buffer[8] = {};
  EXPECT_TRUE(file.read(nullptr, 0));  // closed, no buffer: still nothing to do
  EXPECT_EQ(file.tell(), -1);
  EXPECT_EQ(file.size64(), -1);
  EXPECT_EQ(file.size(), -1);

  ASSERT_EQ(file.open(Marked(path).c_str(), kReadOnlyOpen), FileError::kSuccess);
  EXPECT_FALSE(file.read(buffer, -1));
  EXPECT_EQ(Bytes(file.errorText()), "Illegal block size -1");
  EXPECT_FALSE(file.read(nullptr, 1));
  EXPECT_EQ(Bytes(file.errorText()), "read(NULL)");
  // Zero bytes are fine for read() but an illegal size for readSome(). Its result of 0 also means
  // the end of the file, so only the text tells the two apart.
  EXPECT_EQ(file.readSome(buffer, 0), 0);
  EXPECT_EQ(Bytes(file.errorText()), "Illegal block size 0");
  EXPECT_EQ(file.readSome(nullptr, 4), 0);
  EXPECT_EQ(Bytes(file.errorText()), "NULL block pointer");
  // The file is open without write access, yet the text names the size: the size is checked before
  // the access.
  EXPECT_FALSE(file.write("ab", -2));
  EXPECT_EQ(Bytes(file.errorText()), "Illegal write size");
  EXPECT_FALSE(file.write("ab", 2));
  EXPECT_EQ(Bytes(file.errorText()), "Write access denied");
  EXPECT_TRUE(file.read(buffer, 2));  // success leaves the text alone
  EXPECT_EQ(Bytes(file.errorText()), "Write access denied");
  EXPECT_FALSE(file.truncate());

  // Three of the five bytes are left after the read of two. The call fails but still delivers
  // "345" and moves the position to 5, so a failed read() can change both buffer and position.
  EXPECT_FALSE(file.read(buffer, 6));
  EXPECT_EQ(Bytes(file.errorText()), "Read past end of file");
  EXPECT_EQ(std::string(buffer, 3), "345");
  EXPECT_EQ(file.tell(), 5);
  EXPECT_EQ(file.readSome(buffer, 4), 0);  // the end of the file

  file.close();
  // Closing takes the read access away, so a closed file gives the same text as one opened with
  // NoRead.
  EXPECT_FALSE(file.read(buffer, 1));
  EXPECT_EQ(Bytes(file.errorText()), "Read access denied");
  EXPECT_EQ(ScopedTempDir::Read(path), "12345");

  ASSERT_EQ(file.open(Marked(path).c_str(), DiskFile::OpenExisting | DiskFile::NoRead),
            FileError::kSuccess);
  EXPECT_FALSE(file.read(buffer, 1));
  EXPECT_EQ(Bytes(file.errorText()), "Read access denied");
}

// Every row gets a fresh DiskFile, so no handle or text carries over, and must give the code, a
// closed file and the message belonging to that code.
TEST(DiskFile, OpenMapsFailuresToCodes) {
  ScopedTempDir dir;
  // Serves twice: as the file that CreateNew must refuse, and as a file standing where a folder is
  // needed in "there.wav/x.wav", which counts as a missing folder.
  std::string existing = dir.Write("there.wav", "x");
  struct Case {
    std::string path;
    uint32_t flags;
    int32_t code;
  } cases[] = {
      {"", DiskFile::OpenExisting, FileError::kInvalidName},
      {dir.File("missing.wav"), DiskFile::OpenExisting, FileError::kNotFound},
      {dir.File("missing/x.wav"), kTargetOpen, FileError::kFolderMissing},
      {dir.File("there.wav/x.wav"), kTargetOpen, FileError::kFolderMissing},
      {existing, DiskFile::CreateNew, FileError::kExists},
      {dir.path().string(), DiskFile::OpenExisting | DiskFile::NoWrite, FileError::kAccessDenied},
  };
  for (const Case& c : cases) {
    // All rows share the same assertions, so the path is added to a failure report to tell which
    // row broke.
    SCOPED_TRACE(c.path);
    DiskFile file;
    EXPECT_EQ(file.open(Marked(c.path).c_str(), c.flags), c.code);
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(Bytes(file.errorText()), FileError::Message(c.code));
  }
  DiskFile file;
  // A bare nullptr would fit both the 8-bit and the 16-bit overload and not compile; the cast
  // picks the 8-bit one.
  EXPECT_EQ(file.open(static_cast<const char*>(nullptr), 0), FileError::kInvalidName);
  EXPECT_EQ(file.openW(u"", 0), FileError::kInvalidName);
}

TEST(DiskFile, CreationModes) {
  ScopedTempDir dir;
  std::string path = dir.File("new.bin");
  DiskFile file;
  EXPECT_EQ(file.open(Marked(path).c_str(), DiskFile::OpenExisting), FileError::kNotFound);
  ASSERT_EQ(file.open(Marked(path).c_str(), DiskFile::OpenAlways), FileError::kSuccess);
  EXPECT_TRUE(file.canRead() && file.canWrite());
  EXPECT_TRUE(file.write("abcdef", 6));
  // The object still holds the file without sharing, so this open can only succeed if open() gives
  // up the earlier handle first.
  ASSERT_EQ(file.open(Marked(path).c_str(), DiskFile::OpenAlways | DiskFile::SeekToEnd),
            FileError::kSuccess);
  EXPECT_EQ(file.tell(), 6);
  // Appends to "abcdef", making seven bytes; truncating at position 2 then leaves "ab".
  EXPECT_TRUE(file.write("g", 1));
  EXPECT_TRUE(file.seek(2));
  EXPECT_TRUE(file.truncate());
  file.close();
  EXPECT_FALSE(file.canRead() || file.canWrite());
  EXPECT_EQ(ScopedTempDir::Read(path), "ab");
  ASSERT_EQ(file.open(Marked(path).c_str(), DiskFile::CreateAlways), FileError::kSuccess);
  EXPECT_EQ(file.size(), 0);
  EXPECT_EQ(file.open(Marked(path).c_str(), DiskFile::CreateNew), FileError::kExists);
  // Success does not imply an open file: with CloseAfterOpen the code alone answers whether the
  // open worked.
  EXPECT_EQ(file.open(Marked(path).c_str(), DiskFile::OpenExisting | DiskFile::CloseAfterOpen),
            FileError::kSuccess);
  EXPECT_FALSE(file.isOpen());
}

// On Linux the superuser may write to a file whatever its permission bits say, so the refusal
// cannot be left to the system's own access check.
TEST(DiskFile, ReadOnlyFileRefusesWritingEvenToTheSuperuser) {
  SKIP_ON_WINDOWS(kWineRoot);
  ScopedTempDir dir;
  std::string path = dir.Write("ro.wav", "data");
  std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
  DiskFile file;
  // None of these modes holds NoWrite, so each asks for write access. CreateAlways is among them,
  // and the content check after the loop shows that it is refused before the file is emptied.
  for (uint32_t flags : {DiskFile::OpenExisting, DiskFile::CreateAlways, DiskFile::OpenAlways}) {
    EXPECT_EQ(file.open(Marked(path).c_str(), flags), FileError::kReadOnly);
    EXPECT_EQ(Bytes(file.errorText()), "The file's Read-Only attribute is set.");
  }
  EXPECT_EQ(ScopedTempDir::Read(path), "data");
  EXPECT_EQ(file.open(Marked(path).c_str(), kReadOnlyOpen), FileError::kSuccess);
}

// Both path forms must be filled whichever one the open was given. The first name is not plain
// ASCII, so its 8-bit form carries the mark; the second one goes without.
TEST(DiskFile, PathFormsFollowThe8BitConvention) {
  SKIP_ON_WINDOWS(kAnsiText);
  ScopedTempDir dir;
  std::string name = "A \"quoted\" n\xC3\xA4me.wav";
  std::string path = dir.Write(name, "x");
  DiskFile file;
  ASSERT_EQ(file.openW(W(path).TextW(), kReadOnlyOpen), FileError::kSuccess);
  EXPECT_EQ(Bytes(file.pathA()), Marked(path));
  EXPECT_EQ(U8(file.pathW()), path);
  ASSERT_EQ(file.open(Marked(path).c_str(), kReadOnlyOpen), FileError::kSuccess);
  EXPECT_EQ(U8(file.pathW()), path);
  EXPECT_EQ(Bytes(file.pathA()), Marked(path));

  std::string plain = dir.Write("plain name.wav", "x");
  ASSERT_EQ(file.openW(W(plain).TextW(), kReadOnlyOpen), FileError::kSuccess);
  EXPECT_EQ(Bytes(file.pathA()), plain);
  ASSERT_EQ(file.open(plain.c_str(), kReadOnlyOpen), FileError::kSuccess);  // ANSI (UTF-8) form
  EXPECT_EQ(U8(file.pathW()), plain);
}

TEST(DiskFile, SizeKeepsThePositionAndReadAllTakesEverything) {
  ScopedTempDir dir;
  // The length is given because the text holds a zero byte; without it the string would end after
  // "ab".
  std::string path = dir.Write("data.bin", std::string("ab\0cd", 5));
  DiskFile file;
  String all;
  EXPECT_FALSE(file.readAll(all));
  ASSERT_EQ(file.open(Marked(path).c_str(), kReadOnlyOpen), FileError::kSuccess);
  ASSERT_TRUE(file.seek(3));
  EXPECT_EQ(file.size(), 5);
  EXPECT_EQ(file.size64(), 5);
  EXPECT_EQ(file.tell(), 3);
  EXPECT_TRUE(file.hasMore());
  // Reading starts at byte 0 although the position is 3, and the position is put back afterwards.
  ASSERT_TRUE(file.readAll(all));
  EXPECT_EQ(Bytes(all), std::string("ab\0cd", 5));
  EXPECT_EQ(file.tell(), 3);
  EXPECT_TRUE(file.seekFromEnd(0));
  EXPECT_FALSE(file.hasMore());
  EXPECT_FALSE(file.seek(-1));
  EXPECT_TRUE(file.flush());

  std::string empty = dir.Write("empty.bin", "");
  ASSERT_EQ(file.open(Marked(empty).c_str(), kReadOnlyOpen), FileError::kSuccess);
  // The string still holds the five bytes of the previous file, so a length of 0 proves that it
  // was emptied.
  EXPECT_TRUE(file.readAll(all));
  EXPECT_EQ(all.length, 0);
}

TEST(DiskFile, LargeWritesArriveWhole) {
  ScopedTempDir dir;
  std::string path = dir.File("big.bin");
  // 3 * 1048576 + 17 = 3145745 bytes: three full pieces and a short last one, so the write has to
  // cross piece borders and finish with a remainder.
  std::string bytes(3 * DiskFile::kWritePiece + 17, '\0');
  // i * 7 alone repeats every 256 bytes, and the piece size is a multiple of 256, so swapped or
  // repeated pieces would go unnoticed. Adding i / 251 makes the full pieces differ.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  DiskFile file;
  ASSERT_EQ(file.open(Marked(path).c_str(), kTargetOpen), FileError::kSuccess);
  ASSERT_TRUE(file.write(bytes.data(), static_cast<int32_t>(bytes.size())));
  file.close();
  // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of data.
  EXPECT_TRUE(ScopedTempDir::Read(path) == bytes);
}

// Returns the time an open took, pauses included, and hands its result code back through code. The
// steady clock is unaffected by changes to the system time.
int64_t MillisecondsToOpen(DiskFile& file, const std::string& path, uint32_t flags, int32_t* code) {
  auto start = std::chrono::steady_clock::now();
  *code = file.open(Marked(path).c_str(), flags);
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start)
      .count();
}

TEST(DiskFile, FileHeldWithoutSharingIsLockedAfterTheRetries) {
  ScopedTempDir dir;
  std::string path = dir.Write("held.wav", "x");
  platform::OpenRequest alone;
  alone.read = alone.write = true;
  {
    // Holds the file until the end of this block; the content check has to stay outside it.
    HeldFile held(path, alone);
    ASSERT_TRUE(held.opened());
    DiskFile file;
    int32_t code = 0;
    // Five pauses of 100 ms; with RetryOnce one of 150 ms and two of 100 ms; none without retry.
    EXPECT_GE(MillisecondsToOpen(file, path, kReadOnlyOpen, &code), 450);
    EXPECT_EQ(code, FileError::kLocked);
    EXPECT_EQ(Bytes(file.errorText()), "The file is locked by another application.");
    // The pauses add up to 150 + 2 * 100 = 350 ms, against 5 * 100 = 500 ms above. The limits of
    // 330 and 450 leave some slack below, and there is no upper limit that a slow machine could
    // break.
    EXPECT_GE(MillisecondsToOpen(file, path, kReadOnlyOpen | DiskFile::RetryOnce, &code), 330);
    EXPECT_EQ(code, FileError::kLocked);
    MillisecondsToOpen(file, path, kTargetOpen | DiskFile::NoSharingRetry, &code);
    EXPECT_EQ(code, FileError::kLocked);
  }
  // Read once the holder is gone (on Windows it keeps out readers too).
  EXPECT_EQ(ScopedTempDir::Read(path), "x");  // CreateAlways did not empty it
}

TEST(DiskFile, SharingLetsReadersMeet) {
  ScopedTempDir dir;
  std::string path = dir.Write("shared.wav", "x");
  platform::OpenRequest reader;
  reader.read = reader.shareRead = reader.shareWrite = true;
  HeldFile held(path, reader);
  ASSERT_TRUE(held.opened());
  DiskFile file;
  EXPECT_EQ(file.open(Marked(path).c_str(), kReadOnlyOpen), FileError::kSuccess);
  // The holder shares both reading and writing, so the refusal comes from this open's own request:
  // it shares nothing, while a reader is already there.
  EXPECT_EQ(file.open(Marked(path).c_str(), kTargetOpen | DiskFile::NoSharingRetry),
            FileError::kLocked);
  // Within one process two openers meet the same way.
  DiskFile writer, other;
  std::string own = dir.Write("own.wav", "y");
  // Opens for reading and writing with no share bit, which keeps out even a reader until the close
  // below.
  ASSERT_EQ(writer.open(Marked(own).c_str(), DiskFile::OpenExisting), FileError::kSuccess);
  EXPECT_EQ(other.open(Marked(own).c_str(), kReadOnlyOpen | DiskFile::NoSharingRetry),
            FileError::kLocked);
  writer.close();
  EXPECT_EQ(other.open(Marked(own).c_str(), kReadOnlyOpen), FileError::kSuccess);
}

TEST(DiskFileDeathTest, FatalOnFailureEndsTheProgram) {
  ScopedTempDir dir;
  std::string path = dir.File("missing.wav");
  // Fork without re-running the binary: a re-run would make (and leave) a folder of its own.
  GTEST_FLAG_SET(death_test_style, "fast");
  // The statement runs in the child process, so the hook does not reach the other tests. It sends
  // the message to stderr, where the pattern is matched; "\r?\n" accepts either line ending.
  EXPECT_EXIT(
      {
        SetFatalHookA([](const char* message) { fputs(message, stderr); });
        DiskFile file;
        file.open(path.c_str(), DiskFile::OpenExisting | DiskFile::FatalOnFailure);
      },
      testing::ExitedWithCode(1), "Failed to open required file:\r?\n.*missing.wav");
  // The flag is global to the test program; left at "fast" it would carry over to later death
  // tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
}

}  // namespace
