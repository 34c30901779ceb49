// The plan of a batch run, made once before anything converts: for every source, the folder it
// was found from, its MP3 target (named once), its size, and the action decided for it; for
// /sync, the MP3s to remove after the walk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/batch_settings.h"
#include "core/string.h"
#include "core/vector.h"
#include "files/file_spec.h"
#include "files/source_list.h"

struct EncoderSettings;

// What the run does with a source.
enum class PlannedAction : uint8_t {
  kConvert,   // decode (a FLAC source) and encode it
  kPassOver,  // /update, /sync: its MP3 is as it should be
  kRetag,     // /sync: only its tags changed; its MP3's tag is rewritten
  kMove,      // /sync: the MP3 of a source that is gone holds its audio; renamed into place
};

struct PlannedFile {
  String source;
  int32_t folder = 0;  // the folder it was found from, in BatchPlan::searchFolders
  String relativePath;  // the source's path below that folder
  String target;        // its MP3
  bool measured = false;  // size and time hold what a status query of the source told
  int64_t size = 0;       // the source's size in bytes (0 when it cannot be measured)
  int64_t time = 0;       // its modification time
  PlannedAction action = PlannedAction::kConvert;
  String moveFrom;  // kMove: the MP3 renamed into place
};

struct BatchPlan {
  String targetFolder;             // a folder target's folder; empty for other targets
  Vector<String> searchFolders;    // each distinct folder the sources were found from
  // /sync: every folder below which a recorded source is looked for before its MP3 is taken
  // for gone: each folder searched, also for the sources of other shares (a list's: the
  // current folder); and, by file name, the folders of a list's entries outside it.
  Vector<String> syncFolders;
  FoldersByName outsideFolders;
  std::vector<PlannedFile> files;  // in the order the file specification or the list names them
  std::vector<String> removals;    // /sync: MP3s whose sources are gone, removed after the walk
};

// Collects the sources of the run into plan: from the file specification source, or from the
// list it names (/list), with /shard only this run's share; each source's target is named
// once (target completed for it, or its path below its search folder in a folder target). A
// source whose target an earlier one has already, or that would lie outside the folder
// target, is left out with a problem line, whatever the target. found is told of each source
// as the walk finds it. False, after its message, when the list cannot be read.
bool PlanSources(const String& source, const String& target, const BatchSettings& settings,
                 BatchPlan& plan, String& problems, const FoundFileHook& found = nullptr);

// Measures each source to convert that is not yet measured (its share of the percentage).
void MeasureSourcesToConvert(BatchPlan& plan);

// /update: each source whose MP3 exists and is not older than it is passed over; known holds
// answers found beforehand (1 up to date, 0 not, -1 not asked; may be empty). Asks on up to
// `threads` threads at once. Returns how many are passed over.
int32_t PlanUpdate(BatchPlan& plan, int32_t threads, const std::vector<int8_t>& known);

// The threads that read a /sync run's files: a few at most, since each reads a little and
// more only contend.
int32_t SyncReaders(const BatchSettings& settings);

struct Mirror;
// /sync: decides each source's action from the records of the MP3s in the folder target
// (mirror, as ReadMirror read it) and the sources' metadata (see library_sync.h), and lists
// the removals.
void PlanSyncActions(BatchPlan& plan, Mirror& mirror, const EncoderSettings& encoder,
                     const BatchSettings& settings);

// /dry: one line per action (pass-overs aside), then the counts.
void PrintPlan(const BatchPlan& plan);
