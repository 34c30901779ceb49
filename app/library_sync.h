// /sync: keeping a folder target a true mirror of the library. Every MP3 of the target records
// its source (app/source_record.h); from the records and the sources' metadata, each source
// gets one action (pass over, retag, move, convert), and MP3s whose sources are gone are
// removed. The run holds a lock on the target folder, so that two /sync runs never work on
// one mirror at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/source_facts.h"
#include "app/source_record.h"
#include "core/string.h"
#include "core/vector.h"
#include "files/source_list.h"
#include "flac/tag_transfer.h"
#include "platform/file.h"

struct EncoderSettings;
// The lock of a folder target, held by a /sync run from before it reads the mirror until it
// ends: a hidden file ".korven-sync.lock" in the folder, held alone (the system releases it
// when the process ends, however it ends), and ".korven-sync.owner" naming the process.
class TargetFolderLock {
 public:
  TargetFolderLock() = default;
  ~TargetFolderLock();
  TargetFolderLock(const TargetFolderLock&) = delete;
  TargetFolderLock& operator=(const TargetFolderLock&) = delete;

  enum class Result { kTaken, kHeld, kFailed };
  // Takes the lock of folder, making the folder when it is missing. kHeld when another run
  // holds it (holder: its process, or 0 when it cannot be told); kFailed when the lock file
  // cannot be made.
  Result Take(const String& folder, int64_t& holder);

 private:
  platform::FileHandle file_ = platform::kNoFile;
};

// What /sync does with one source.
enum class SyncAction : uint8_t {
  kPassOver,  // its MP3 records it as it is
  kRetag,     // only its tags or pictures changed: the MP3's tag is rewritten
  kMove,      // an MP3 of a source that is gone holds its audio: renamed into place, retagged
  kConvert,   // new, its audio or the settings changed
};

// One source of the run as /sync sees it; the texts are the plan's own.
struct SyncSource {
  const String* source;        // the source's path
  const String* relativePath;  // below the folder it was found from
  const String* target;        // its MP3 in the folder target
};

// The settings an MP3 of the mirror must record to stay.
struct SyncSettings {
  std::string settingsText;  // SettingsText of the encoder's settings
  int tagVersion = 4;        // 3 or 4
};

// The decision for every source and the removals, made from the MP3s of the target folder as
// they are before anything changes.
struct SyncPlan {
  std::vector<SyncAction> actions;  // one per source
  std::vector<int64_t> sizes;       // each source's size (0 when it cannot be read)
  std::vector<String> moveFrom;     // kMove: the MP3 renamed into place; empty otherwise
  std::vector<String> removals;     // MP3s whose sources are gone and that no move takes
};

// The MP3s of a folder target, each with its record, as they are before the run changes any.
struct MirrorFile {
  String mp3;
  SourceRecord record;
  bool hasRecord = false;
  bool atSource = false;  // at the target of a source of this run
  bool taken = false;     // renamed into place for a moved source
};
struct Mirror {
  std::vector<MirrorFile> files;
  std::unordered_map<std::u16string_view, size_t> byPath;  // views of the files' paths
};
// Reads every MP3 below targetFolder (not the hidden files of runs) with its record, on `jobs`
// threads (each a few small reads).
Mirror ReadMirror(const String& targetFolder, int32_t jobs);

// Decides for each source from the mirror as ReadMirror read it. searchFolders are the folders the run's sources were found from:
// an MP3 whose record names a path that exists below none of them, and that no source of the
// run has, belongs to a source that is gone. An MP3 without a valid record is never removed,
// moved or retagged: one at a source's target is replaced only when it is older than the
// source. Nothing is removed when the run has no source at all (a library that is not
// mounted). The sources are read on `jobs` threads.
// A recorded source is looked for below each of searchFolders, and one recorded by its name
// alone also in the folders outside has for that name.
SyncPlan PlanSync(const std::vector<SyncSource>& sources, const Vector<String>& searchFolders,
                  const FoldersByName& outside, Mirror& mirror, const SyncSettings& settings,
                  int32_t jobs);

// Writes the audio frames of the MP3 from (its ID3v2 tag at the start and an ID3v1 tag at the
// end left out) with a new tag made from the tags of source (a FLAC or WAV file; empty: none) and
// additions in place of target (which may be from itself), through a temporary file and a
// rename. False when that fails (a full disk, a target that cannot be written); target then
// is as it was.
bool RewriteMp3Tag(const String& from, const String& target, const String& source,
                   const TagOptions& options, const TagAdditions& additions);

// Carries out /sync's retag (moveFrom empty) or move of source, found at relativePath below
// its folder, into its MP3 target, with its one line ("Retagged: " or "Moved: ... to ...");
// false, after a line saying so, when it fails (the MP3s then are as they were).
bool RetagOrMove(const String& source, const String& relativePath, const String& target,
                 const String& moveFrom, const String& targetFolder,
                 const EncoderSettings& encoder, const TagOptions& tags);

// Removes the MP3 path and then each of its folders, up to targetFolder, that this left
// empty; false when the MP3 cannot be removed.
bool RemoveFromMirror(const String& path, const String& targetFolder);
// Removes the folder and those above it, up to targetFolder, while they are empty.
void RemoveEmptyFolders(const String& folder, const String& targetFolder);

// The first name below targetFolder on the way to path (path itself included) that is a
// symbolic link, which a mirror never writes through; empty when there is none.
String LinkOnTheWay(const String& path, const String& targetFolder);
// True when there is none; otherwise writes the source's line and the line that names the link
// and returns false.
bool RefuseLinkOnTheWay(const String& source, const String& path, const String& targetFolder);
