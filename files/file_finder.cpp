/*
 * Lists the entries of a folder one at a time, with optional filtering by a callback. findFirst
 * and findNext each fetch one raw entry from search_ and pass it to deliver(), which goes on
 * fetching until an entry is taken, the callback stops the search or nothing is left. findNext
 * relies on what findFirst set up: an open search_ and a cleared aborted_.
 */
#include "files/file_finder.h"

#include "files/path.h"
#include "files/path_text.h"
#include "platform/system_error.h"

namespace {

// The folder's own links; and in the Windows build the names that cannot be written in a file
// specification. A Linux name may hold any of those characters, and is listed.
bool PassedOver(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return true;
  if (kNativePathStyle == PathStyle::kLinux) return false;
  return name.find_first_of("/\"<>|*?;") != std::string::npos;
}

void FillTime(const platform::FileTime& time, bool utc, FileTimeFields& fields) {
  if (!time.set) {
    fields = FileTimeFields();
    return;
  }
  platform::TimeFields parts;
  if (!platform::SplitTime(time.seconds, utc, &parts)) return;  // keeps the previous fields
  fields =
      FileTimeFields{parts.year, parts.month, parts.day, parts.hour, parts.minute, parts.second};
}

void Fill(const platform::DirectoryEntry& raw, bool utc, FileInfoW& entry) {
  entry.attributes = raw.attributes;
  entry.size = raw.size;
  entry.name = PathFromUtf8(raw.name.data(), static_cast<int32_t>(raw.name.size()));
  entry.shortName.Clear();
  entry.matched = raw.matched;
  FillTime(raw.lastAccess, utc, entry.lastAccess);
  FillTime(raw.lastWrite, utc, entry.lastWrite);
  FillTime(raw.created, utc, entry.created);
}

}  // namespace

bool FileFinder::findFirst(const String& pattern, FileInfoW& entry) {
  close();
  aborted_ = false;
  String text = pattern;
  // With the separator gone, "/music/" names the folder itself, not its content, and the folder
  // part becomes what precedes "music".
  text.RemoveLastCharW(SeparatorOf(kNativePathStyle));
  folderW_ = FolderOf(text);
  folderA_ = PathAFromW(folderW_);
  platform::DirectoryEntry raw;
  bool found = search_.first(PathUtf8(text).TextA(), &raw);
  return deliver(found, raw, entry);
}

bool FileFinder::findNext(FileInfoW& entry) {
  // Both cases return false; the error number tells a search stopped by the callback from one that
  // has ended or was never started.
  if (aborted_ || !search_.isOpen()) {
    platform::SetLastSystemError(aborted_ ? platform::ErrorKind::kRequestAborted
                                    : platform::ErrorKind::kInvalidHandle);
    return false;
  }
  platform::DirectoryEntry raw;
  bool found = search_.next(&raw);
  return deliver(found, raw, entry);
}

bool FileFinder::deliver(bool found, platform::DirectoryEntry& raw, FileInfoW& entry) {
  for (; found; found = search_.next(&raw)) {
    if (PassedOver(raw.name)) continue;
    Fill(raw, utcTimes_, entry);
    // The callback sees the entry already filled, so after a skip or a stop the caller's entry
    // holds data of an entry that was not taken.
    FindDecision decision = callback_ ? callback_(entry, context_) : FindDecision::kTake;
    if (decision == FindDecision::kTake) return true;
    if (decision == FindDecision::kStop) {
      // Outlives the closed search, so further findNext calls keep reporting the abort until
      // findFirst clears it.
      aborted_ = true;
      close();
      // Set after close(), so that closing cannot replace the error the caller is to see.
      platform::SetLastSystemError(platform::ErrorKind::kRequestAborted);
      return false;
    }
  }
  return false;
}

bool FileInfoOf(const String& path, FileInfoW& entry, bool utcTimes) {
  FileFinder finder(utcTimes);
  return finder.findFirst(path, entry);
}
