#include "app/library_mode.h"

#include "app/console.h"
#include "encoder/encoder_engine.h"
#include "files/file_ops.h"
#include "files/path.h"

String TargetFolderOf(const String& target) {
  if (target.IsEmpty()) return String();
  String folder = target;
  MakeAbsolute(folder, CurrentFolder());
  const char16_t separator = SeparatorOf(kNativePathStyle);
  if (!folder.EndsWithW(&separator, 1) && !FolderExists(folder)) return String();
  NormalizeDots(folder);
  // One final separator goes, unless it is the root.
  if (folder.CountW() > 1) folder.RemoveLastCharW(separator);
  return folder;
}

String MirroredTargetPath(const String& sourcePath, const String& searchFolder,
                          const String& targetFolder) {
  String below = PathBelow(sourcePath, searchFolder);
  if (below.IsEmpty()) below = NameOf(sourcePath);
  ChangeExtension(below, u"mp3");
  return JoinPathW(targetFolder, below);
}

bool MakeTargetFolders(const String& targetPath) {
  if (CreateFolders(ParentFolder(targetPath))) return true;
  PrintA("Failed, code %d: %s\r\n", static_cast<int>(EncodeError::kCreateTarget),
         EncoderEngine::ErrorName(EncodeError::kCreateTarget));
  return false;
}

bool PassOverUpToDate(const String& sourcePath, const String& targetPath) {
  int64_t sourceTime = 0, targetTime = 0;
  if (!FileWriteTime(targetPath, targetTime) || !FileWriteTime(sourcePath, sourceTime) ||
      targetTime < sourceTime)
    return false;
  WriteListW(u"Passed over, its MP3 is up to date: ", sourcePath.TextW(), u"\r\n", nullptr);
  return true;
}

bool BatchSummary::AnyFailed() const {
  for (FileOutcome outcome : outcomes_)
    if (outcome == FileOutcome::kFailed) return true;
  return false;
}

void BatchSummary::Print(const Vector<String>& paths) const {
  int converted = 0, passedOver = 0, failed = 0;
  for (FileOutcome outcome : outcomes_) {
    converted += outcome == FileOutcome::kConverted;
    passedOver += outcome == FileOutcome::kPassedOver;
    failed += outcome == FileOutcome::kFailed;
  }
  PrintA("\r\nSummary: %d converted, %d passed over, %d failed\r\n", converted, passedOver, failed);
  size_t file = 0;
  for (const String& path : paths) {
    if (file < outcomes_.size() && outcomes_[file++] == FileOutcome::kFailed)
      WriteListW(u"Failed: ", path.TextW(), u"\r\n", nullptr);
  }
}
