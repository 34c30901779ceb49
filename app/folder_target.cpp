/*
 * Turns a target argument into an absolute folder, places each source's MP3 below it and makes the
 * folders which that path needs. An empty result from the first step means a file target, so the
 * mapping applies only to a non-empty one.
 */
#include "app/folder_target.h"

#include "app/conversion_messages.h"
#include "app/console_writers.h"
#include "encoder/encoder_engine.h"
#include "files/file_ops.h"
#include "files/path.h"
#include "files/source_list.h"

String TargetFolderOf(const String& target) {
  if (target.IsEmpty()) return String();
  String folder = target;
  MakeAbsolute(folder, CurrentFolder());
  const char16_t separator = SeparatorOf(kNativePathStyle);
  // On Windows a final "/" marks a folder as "\\" does.
  const char16_t other = kNativePathStyle == PathStyle::kWindows ? u'/' : separator;
  // The ending is tested first, so "out/" counts before the folder exists, while "out" has to be
  // there already.
  if (!folder.EndsWithW(&separator, 1) && !folder.EndsWithW(&other, 1) && !FolderExists(folder))
    return String();
  NormalizeDots(folder);
  // One final separator goes, unless it is the root.
  if (folder.CountW() > 1 && !folder.RemoveLastCharW(separator)) folder.RemoveLastCharW(other);
  return folder;
}

String MirroredTargetPath(const String& sourcePath, const String& searchFolder,
                          const String& targetFolder) {
  // For example, lib/A/1.flac searched from lib goes to A/1.mp3 below the target folder.
  String below = RelativeSourcePath(sourcePath, searchFolder);
  ChangeExtension(below, u"mp3");
  return JoinPathW(targetFolder, below);
}

bool MakeTargetFolders(const String& sourcePath, const String& targetPath) {
  if (CreateFolders(ParentFolder(targetPath))) return true;
  WriteLineW(sourcePath.TextW());
  PrintEncodeFailure(EncodeError::kCreateTarget);
  return false;
}
