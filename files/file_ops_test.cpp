/*
 * Runs the file operations on real files and compares the outcome with std::filesystem or with
 * fixed values; the error texts are checked here too. Tests that touch the disk work in a
 * ScopedTempDir of their own, and HeldFile plays the other opener where a locked file is needed.
 * Steps within a test build on each other, since later expectations rely on the files and
 * permissions that earlier lines left. Where a test does not suit Windows, the skip comes first,
 * before anything is created.
 */
#include "files/file_ops.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "files/disk_file.h"
#include "files/file_error.h"
#include "platform/system_error.h"
#include "tests/held_file.h"
#include "tests/system_helpers.h"
#include "tests/temp_dir.h"
#include "tests/text_helpers.h"

namespace {

// The permissions are replaced, not added to, so the owner keeps reading and nobody keeps writing.
void MakeReadOnly(const std::string& path) {
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
}

TEST(FileError, MessagesOfTheTable) {
  EXPECT_STREQ(FileError::Message(0), "Success.");
  EXPECT_STREQ(FileError::Message(1), "An unknown error occurred.");
  EXPECT_STREQ(FileError::Message(13), "The file's Read-Only attribute is set.");
  EXPECT_STREQ(FileError::Message(20),
               "The device is not ready (usually because no disk is inserted).");
  EXPECT_STREQ(FileError::Message(22), "Erasure verification failed.");
  // Numbers just past 22, far past it and below zero fall back to the text of number 1.
  EXPECT_STREQ(FileError::Message(23), "An unknown error occurred.");
  EXPECT_STREQ(FileError::Message(99), "An unknown error occurred.");
  EXPECT_STREQ(FileError::Message(-1), "An unknown error occurred.");
}

TEST(SystemErrorText, DescribesErrorNumbers) {
  SKIP_ON_WINDOWS("the system error texts are Windows's own");
  EXPECT_EQ(SystemErrorTextW(0).length, 0);
  EXPECT_EQ(U8(SystemErrorTextW(86)), "Incorrect password.");
  EXPECT_EQ(U8(SystemErrorTextW(2)), "No such file or directory");  // no line break
  // A number the system does not know gives an empty text, as 0 does, and not a general message.
  EXPECT_EQ(SystemErrorTextW(123456).length, 0);
  platform::SetLastSystemError(platform::ErrorKind::kAccessDenied);
  EXPECT_EQ(Bytes(SystemErrorText()), "Permission denied");
}

TEST(RemoveFile, DeletesReadOnlyFilesAndReportsMissingOnes) {
  SKIP_ON_WINDOWS(kNarrowPaths);
  ScopedTempDir dir;
  std::string path = dir.Write("ro \xC3\xA9.wav", "x");
  MakeReadOnly(path);
  // Confirms that the set-up worked, so that the removal below really meets a read-only file.
  EXPECT_TRUE(IsReadOnly(W(path)));
  EXPECT_TRUE(RemoveFile(W(path), 0));
  EXPECT_FALSE(std::filesystem::exists(path));

  // The file is gone by now. The last error is read straight after each failing call, before
  // another call can replace it.
  EXPECT_FALSE(RemoveFile(W(path), 0));
  EXPECT_EQ(platform::ClassifyError(platform::LastSystemError()), platform::ErrorKind::kFileNotFound);
  EXPECT_FALSE(RemoveFile(String(), 0));
  EXPECT_EQ(platform::ClassifyError(platform::LastSystemError()), platform::ErrorKind::kInvalidParameter);
  EXPECT_FALSE(RemoveFile(W(dir.path().string()), 0));  // folders are not files
  EXPECT_TRUE(std::filesystem::exists(dir.path()));
}

TEST(FileExists, CountsLockedAndRefusedFilesAsExisting) {
  SKIP_ON_WINDOWS(kWindowsNameCharacters);
  ScopedTempDir dir;
  std::string path = dir.Write("a \"b\".wav", "x");
  EXPECT_TRUE(FileExistsW(W(path)));
  EXPECT_TRUE(FileExistsA(("|" + path).c_str()));
  EXPECT_FALSE(FileExistsW(W(dir.File("missing.wav"))));
  EXPECT_FALSE(FileExistsW(W(dir.File("missing/a.wav"))));
  EXPECT_FALSE(FileExistsW(String()));
#if !defined(_WIN32)
  std::string pipe = dir.File("pipe");
  ASSERT_TRUE(MakeFifo(pipe));
  EXPECT_TRUE(FileExistsW(W(pipe)));  // without waiting for a writer
#endif
  platform::OpenRequest alone;
  // The file is held for reading and writing without sharing, so the probe meets a lock and must
  // still report the file as existing.
  alone.read = alone.write = true;
  HeldFile held(path, alone);
  // Without the hold, the next expectation would pass for an ordinary file and prove nothing about
  // locked ones.
  ASSERT_TRUE(held.opened());
  EXPECT_TRUE(FileExistsW(W(path)));
}

TEST(FileSizeOf, ReportsSizesWithoutOpening) {
  ScopedTempDir dir;
  EXPECT_EQ(FileSizeOf(W(dir.File("missing.wav"))), -1);
  EXPECT_EQ(FileSizeOf(W(dir.Write("empty.wav", ""))), 0);
  std::string big = dir.File("big.bin");
  dir.Write("big.bin", "");
  // 5 GiB does not fit in 32 bits: a size cut to its low 32 bits would come out as 1 GiB.
  std::filesystem::resize_file(big, 5LL << 30);  // sparse
  EXPECT_EQ(FileSizeOf(W(big)), 5LL << 30);
  platform::OpenRequest alone;
  alone.read = alone.write = true;
  HeldFile held(big, alone);
  ASSERT_TRUE(held.opened());
  // The size is still found while the file is held, though the same hold makes LoadFileW fail
  // below.
  EXPECT_EQ(FileSizeOf(W(big)), 5LL << 30);
  String out("old");
  // The file is also over the load limit, but opening fails before the size is looked at, so the
  // code is kLocked and not kTooLarge.
  EXPECT_EQ(LoadFileW(W(big), out), FileError::kLocked);
  EXPECT_EQ(out.length, 0);
}

TEST(LoadFileW, ReadsWholeFiles) {
  ScopedTempDir dir;
  // Starts with text in it, so that a length of 0 afterwards shows that the call emptied it.
  String out("old");
  EXPECT_EQ(LoadFileW(W(dir.Write("empty.bin", "")), out), FileError::kSuccess);
  EXPECT_EQ(out.length, 0);
  out.AssignA("old");
  EXPECT_EQ(LoadFileW(W(dir.File("missing.bin")), out), FileError::kNotFound);
  EXPECT_EQ(out.length, 0);
  // The length is given because the data begins with a zero byte, at which a plain C string would
  // end. Zero bytes and line breaks must arrive unchanged.
  std::string bytes("\x00\xFF\r\n\x00 data", 10);
  EXPECT_EQ(LoadFileW(W(dir.Write("n\xC3\xA4me.bin", bytes)), out), FileError::kSuccess);
  EXPECT_EQ(Bytes(out), bytes);
  std::string big = dir.Write("big.bin", "");
  // Exactly 2^31 bytes, the smallest size that is refused; resizing avoids having to write them.
  std::filesystem::resize_file(big, 2147483648LL);
  EXPECT_EQ(LoadFileW(W(big), out), FileError::kTooLarge);
  EXPECT_EQ(out.length, 0);
}

TEST(ChangeAttributes, SetsAndClearsTheReadOnlyState) {
  SKIP_ON_WINDOWS(kWineRoot);
  ScopedTempDir dir;
  std::string path = dir.Write("a.wav", "x");
  EXPECT_FALSE(IsReadOnly(W(path)));
  EXPECT_FALSE(IsReadOnly(String()));
  EXPECT_FALSE(IsReadOnly(W(dir.File("missing"))));
  EXPECT_TRUE(ChangeAttributes(W(path), kFileAttributeReadOnly, kFileAttributeReadOnly));
  EXPECT_TRUE(IsReadOnly(W(path)));
  DiskFile file;
  // Neither NoRead nor NoWrite is given, so the open asks for writing as well and is refused.
  EXPECT_EQ(file.openW(W(path).TextW(), DiskFile::OpenExisting), FileError::kReadOnly);
  // Setting a state the file already has succeeds without a change.
  EXPECT_TRUE(ChangeAttributes(W(path), kFileAttributeReadOnly, kFileAttributeReadOnly));
  EXPECT_TRUE(ChangeAttributes(W(path), 0, kFileAttributeReadOnly));
  EXPECT_FALSE(IsReadOnly(W(path)));
  EXPECT_EQ(file.openW(W(path).TextW(), DiskFile::OpenExisting), FileError::kSuccess);
  // The old attributes must be read before new ones can be worked out, so a missing file fails
  // even when only clearing a bit.
  EXPECT_FALSE(ChangeAttributes(W(dir.File("missing")), 0, kFileAttributeReadOnly));
  EXPECT_FALSE(ChangeAttributes(String(), 0, kFileAttributeReadOnly));
}

TEST(Folders, CurrentFolderAndFolderExists) {
  SKIP_ON_WINDOWS(kNarrowPaths);
  ScopedTempDir dir;
  std::string current = std::filesystem::current_path().string();
  EXPECT_EQ(U8(CurrentFolder()), current);
  std::filesystem::create_directory(dir.path() / "sub \xC3\xA9");
  EXPECT_TRUE(FolderExists(W(dir.File("sub \xC3\xA9"))));
  EXPECT_TRUE(FolderExists(W(dir.File("sub \xC3\xA9") + "/")));
  EXPECT_FALSE(FolderExists(W(dir.File("missing"))));
  EXPECT_FALSE(FolderExists(W(dir.Write("file", "x"))));
  // Blanks alone count as an empty path.
  EXPECT_FALSE(FolderExists(W("  ")));
  std::filesystem::permissions(dir.path() / "sub \xC3\xA9", std::filesystem::perms::none);
  EXPECT_TRUE(FolderExists(W(dir.File("sub \xC3\xA9"))));  // may not be entered, but exists
  // Looking at other folders must not move the process to one of them.
  EXPECT_EQ(U8(CurrentFolder()), current);
}

TEST(Folders, CreateFoldersMakesEveryMissingOne) {
  SKIP_ON_WINDOWS(kNarrowPaths);
  ScopedTempDir dir;
  std::string deep = dir.File("a/b \xC3\xA9/it's;c");
  // Three levels are missing. The calls nest from the deepest name up to the temporary folder,
  // which exists, and the folders are then made from "a" downwards.
  EXPECT_TRUE(CreateFolders(W(deep)));
  EXPECT_TRUE(std::filesystem::is_directory(deep));
  EXPECT_TRUE(CreateFolders(W(deep + "/")));  // existing, with its final separator
  EXPECT_TRUE(CreateFolders(W(dir.File("a/new/"))));
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("a/new")));
  // A file in the way, and a folder that may not be written.
  dir.Write("file", "x");
  // The failure comes from the nested call: "file" is no folder and none can be made under that
  // name.
  EXPECT_FALSE(CreateFolders(W(dir.File("file/sub"))));
  EXPECT_FALSE(CreateFolders(W(dir.File("file"))));
  std::filesystem::create_directory(dir.path() / "closed");
  std::filesystem::permissions(dir.path() / "closed", std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::owner_exec);
  // Windows has no folder that may not be written but read.
  if (!RunningAsRoot() && platform::kPathSeparator == '/') {
    // Root may write in spite of the permissions, so the refusal can be expected only of an
    // ordinary user.
    EXPECT_FALSE(CreateFolders(W(dir.File("closed/sub"))));
  }
  EXPECT_FALSE(CreateFolders(W("")));
}

TEST(FileWriteTime, OrdersFilesByTheirLastChange) {
  SKIP_ON_WINDOWS("std::filesystem's file clock differs on MinGW");
  ScopedTempDir dir;
  std::string older = dir.Write("older", "x");
  std::string newer = dir.Write("newer", "x");
  // Set relative to the other file's time, so the gap does not depend on how fast the two were
  // written.
  std::filesystem::last_write_time(
      older, std::filesystem::last_write_time(newer) - std::chrono::milliseconds(5));
  int64_t olderTime = 0, newerTime = 0;
  ASSERT_TRUE(FileWriteTime(W(older), olderTime));
  ASSERT_TRUE(FileWriteTime(W(newer), newerTime));
  // 5 milliseconds are 5,000,000 nanoseconds.
  EXPECT_EQ(newerTime - olderTime, 5000000);
  EXPECT_FALSE(FileWriteTime(W(dir.File("missing")), olderTime));
  EXPECT_FALSE(FileWriteTime(W(""), olderTime));
}

TEST(ExpandEnvironment, ReplacesKnownNamesOnly) {
  SKIP_ON_WINDOWS(kAnsiText);
  SetEnv("KORVEN_TEST_MUSIC", "/home/m\xC3\xBCsic");
  // Removed explicitly, in case the environment of the test run defines it.
  UnsetEnv("KORVEN_TEST_MISSING");
  struct Case {
    const char* text;
    const char* expanded;
  } cases[] = {
      {"%KORVEN_TEST_MUSIC%/*.wav", "/home/m\xC3\xBCsic/*.wav"},
      {"%KORVEN_TEST_MISSING%/a.wav", "%KORVEN_TEST_MISSING%/a.wav"},
      {"%KORVEN_TEST_MISSING%KORVEN_TEST_MUSIC%", "%KORVEN_TEST_MISSING/home/m\xC3\xBCsic"},
      {"50%% and 10%", "50%% and 10%"},
      {"no references", "no references"},
  };
  // In "50%% and 10%" the first pair encloses an empty name, its second sign then opens the
  // unknown name " and 10", and the last sign has no partner. All three are copied, so the text
  // comes out as it went in.
  for (const Case& c : cases) {
    // Names the case in a failure message, since all cases share the same two expectations.
    SCOPED_TRACE(c.text);
    String text = W(c.text);
    EXPECT_TRUE(ExpandEnvironment(text));
    EXPECT_EQ(U8(text), c.expanded);
  }
  // Holds no references, so its length alone makes the call fail; the count afterwards shows that
  // the text was not cut.
  String huge = W(std::string(31999, 'x'));
  EXPECT_FALSE(ExpandEnvironment(huge));
  EXPECT_EQ(huge.CountW(), 31999);
}

}  // namespace
