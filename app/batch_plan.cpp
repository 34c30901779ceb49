/*
 * Works out what a batch run does with each source. PlanSources comes first and fills the plan
 * with sources and their targets; PlanUpdate or PlanSyncActions then sets the actions, the one by
 * comparing times, the other by asking PlanSync. MeasureSourcesToConvert and PrintPlan go by those
 * actions and so belong after them. Results are matched to plan.files by index, so its order must
 * not change between these steps.
 */
#include "app/batch_plan.h"

#include <atomic>
#include <string>
#include <unordered_map>
#include <utility>

#include "app/console_writers.h"
#include "app/file_conversion.h"
#include "app/folder_target.h"
#include "app/library_sync.h"
#include "app/source_record.h"
#include "core/ordered_run.h"
#include "files/file_ops.h"
#include "files/path.h"
#include "files/path_text.h"
#include "files/source_list.h"
#include "platform/file_status.h"
#include "platform/stop_request.h"

namespace {

// A view of the text, for keys into texts that stay in place meanwhile.
std::u16string_view View(const String& text) {
  return std::u16string_view(text.TextW(), static_cast<size_t>(text.CountW()));
}

// The files of the run and, for each, the folder it was found from: from the file
// specification, or from the list that /list names (its relative paths, and the mirrored tree,
// taken from the current folder); with /shard only this run's share.
bool CollectSources(const String& source, const BatchSettings& settings, FileNameList& files,
                    FileNameList& searchFolders, Vector<String>& syncFolders,
                    FoldersByName& outsideFolders, std::vector<platform::FileStatus>& statuses,
                    String& problems, const FoundFileHook& found) {
  syncFolders.Clear();
  outsideFolders.clear();
  if (settings.listSources) {
    std::string bytes;
    if (!ReadListBytes(source, bytes)) {
      PrintW(u"The list of sources \"%s\" cannot be read.\r\n", source.TextW());
      return false;
    }
    const String base = CurrentFolder();
    ReadSourceList(bytes, base, settings.share, files, problems, &statuses, &outsideFolders);
    searchFolders.Clear();
    // One folder for each file, so that an index means the same source in both lists. The share
    // was already given to ReadSourceList, so this branch returns without the filter below.
    for (int32_t i = 0; i < files.count; ++i) searchFolders.AddCopy(base);
    syncFolders.AddCopy(base);
    return true;
  }
  ExpandFileSpec(source, files, CurrentFolder(), problems, &searchFolders, found);
  // Every folder the sources were found from, before the share is taken: another share's
  // sources are below them too.
  for (int32_t i = 0; i < searchFolders.count; ++i) {
    const String& folder = searchFolders.GetAt(i);
    // Only a repeat of the last folder is dropped: A, A, B becomes A, B, while A, B, A keeps three
    // entries.
    if (syncFolders.count == 0 || !(syncFolders.GetAt(syncFolders.count - 1) == folder))
      syncFolders.AddCopy(folder);
  }
  if (settings.share.shares <= 1) return true;
  // Both lists are filtered in step, so that index i still pairs a file with the folder it was
  // found from.
  FileNameList shareFiles, shareFolders;
  for (int32_t i = 0; i < files.count; ++i) {
    if (!InShare(files.GetAt(i), searchFolders.GetAt(i), settings.share)) continue;
    shareFiles.AddCopy(files.GetAt(i));
    shareFolders.AddCopy(searchFolders.GetAt(i));
  }
  files = std::move(shareFiles);
  searchFolders = std::move(shareFolders);
  return true;
}

// The word that starts an action's line in the printed plan; null for a file passed over, which
// gets no line.
const char16_t* ActionWord(PlannedAction action) {
  switch (action) {
    case PlannedAction::kConvert:
      return u"Convert: ";
    case PlannedAction::kRetag:
      return u"Retag: ";
    case PlannedAction::kMove:
      return u"Move: ";
    case PlannedAction::kPassOver:
      break;
  }
  return nullptr;
}

}  // namespace

bool PlanSources(const String& source, const String& target, const BatchSettings& settings,
                 BatchPlan& plan, String& problems, const FoundFileHook& found) {
  FileNameList files, folders;
  // A list's entries come measured; the sources of a walk are measured when needed.
  std::vector<platform::FileStatus> statuses;
  if (!CollectSources(source, settings, files, folders, plan.syncFolders, plan.outsideFolders,
                      statuses, problems, found)) {
    return false;
  }
  plan.targetFolder = TargetFolderOf(target);
  plan.files.clear();
  plan.files.reserve(static_cast<size_t>(files.count));
  // The targets stay in place: the plan's files are reserved for every source beforehand.
  std::unordered_map<std::u16string_view, size_t> firstWith;
  for (int32_t i = 0; i < files.count; ++i) {
    const String& path = files.GetAt(i);
    const String& folder = folders.GetAt(i);
    // Neighbouring sources from one folder share an entry: starting from an empty list, sources
    // from A, A, B get the folder indices 0, 0, 1.
    if (plan.searchFolders.count == 0 ||
        !(plan.searchFolders.GetAt(plan.searchFolders.count - 1) == folder))
      plan.searchFolders.AddCopy(folder);
    PlannedFile file;
    file.source = path;
    file.folder = plan.searchFolders.count - 1;
    file.relativePath = RelativeSourcePath(path, folder);
    // With a target folder the source's place below its search folder is mirrored there; without
    // one the target is derived from the path and the target argument alone.
    file.target = plan.targetFolder.IsEmpty()
                      ? TargetPathOf(path, target)
                      : MirroredTargetPath(path, folder, plan.targetFolder);
    // An empty result means the target is not below the target folder. This comes before the
    // search for duplicates, so a source left out here does not claim a target.
    if (!plan.targetFolder.IsEmpty() && PathBelow(file.target, plan.targetFolder).IsEmpty()) {
      problems.AppendListW(u"The file \"", path.TextW(), u"\" would be written outside \"",
                           plan.targetFolder.TextW(), u"\"; it is left out.\r\n");
      continue;
    }
    // Two sources with one MP3: the later would replace the earlier's, so it is left out.
    auto earlier = firstWith.find(View(file.target));
    // The first source in list order keeps the target. With three sources for one MP3 the second
    // and the third are each reported against the first.
    if (earlier != firstWith.end()) {
      problems.AppendListW(u"The files \"", plan.files[earlier->second].source.TextW(),
                           u"\" and \"", path.TextW(), u"\" would both be written to \"",
                           file.target.TextW(), u"\"; only the first is converted.\r\n");
      continue;
    }
    // Indexed by the source's place in the list, not in the plan, as sources left out make the two
    // differ. After a walk statuses is empty and the file stays unmeasured.
    if (static_cast<size_t>(i) < statuses.size()) {
      file.measured = true;
      file.size = statuses[static_cast<size_t>(i)].size;
      file.time = statuses[static_cast<size_t>(i)].modifiedNanos;
    }
    plan.files.push_back(std::move(file));
    // The key must view the target inside the plan: the local file has been moved from and ends
    // with this turn of the loop.
    firstWith.emplace(View(plan.files.back().target), plan.files.size() - 1);
  }
  return true;
}

namespace {

// Measures the source; it stays unmeasured when it cannot be (gone meanwhile).
void Measure(PlannedFile& file) {
  platform::FileStatus status;
  if (!platform::StatusOfPath(PathUtf8(file.source).TextA(), &status)) return;
  file.measured = true;
  file.size = status.size;
  file.time = status.modifiedNanos;
}

}  // namespace

// Fills in size and time only where a conversion is planned and nothing has measured the source
// yet. After PlanSyncActions it finds nothing to do, as that marks every file measured.
void MeasureSourcesToConvert(BatchPlan& plan) {
  for (PlannedFile& file : plan.files)
    if (file.action == PlannedAction::kConvert && !file.measured) Measure(file);
}

// Marks the files whose MP3 is up to date as passed over and returns how many; the other files
// keep the action they had. known is either empty or has an entry for each file of the plan: 1 for
// up to date, 0 for not, negative for a file to be decided here.
int32_t PlanUpdate(BatchPlan& plan, int32_t threads, const std::vector<int8_t>& known) {
  std::atomic<int32_t> passed{0};
  // Each file is decided by the one thread that asks for it, in groups: a file's question is
  // a status query or two, less than a turn of the runner's lock.
  RunInGroups(static_cast<int64_t>(plan.files.size()), threads, 32, [&](int64_t i) {
    PlannedFile& file = plan.files[static_cast<size_t>(i)];
    // After a stop request the files not yet looked at keep their action and are not counted.
    if (platform::StopRequested()) return;
    bool upToDate;
    if (!known.empty() && known[static_cast<size_t>(i)] >= 0) {
      upToDate = known[static_cast<size_t>(i)] == 1;
    } else {
      platform::FileStatus mp3;
      upToDate = platform::StatusOfPath(PathUtf8(file.target).TextA(), &mp3);
      // The source is measured only when its MP3 exists, which saves a query for each file that
      // has none.
      if (upToDate && !file.measured) Measure(file);
      // Equal times count as up to date: with a source at 100, an MP3 at 100 is passed over and
      // one at 99 is not. A source that cannot be measured is never up to date.
      upToDate = upToDate && file.measured && mp3.modifiedNanos >= file.time;
    }
    if (!upToDate) return;
    file.action = PlannedAction::kPassOver;
    // Relaxed order is enough: the counter guards no other data and is read only after the run.
    passed.fetch_add(1, std::memory_order_relaxed);
  });
  return passed.load();
}

int32_t SyncReaders(const BatchSettings& settings) {
  // One reader per job up to four: 2 jobs give 2 readers, 16 give 4.
  return settings.jobs < 4 ? settings.jobs : 4;
}

void PlanSyncActions(BatchPlan& plan, Mirror& mirror, const EncoderSettings& encoder,
                     const BatchSettings& settings) {
  // These entries point at strings inside plan.files, which must stay unchanged until PlanSync has
  // returned.
  std::vector<SyncSource> sources;
  sources.reserve(plan.files.size());
  for (const PlannedFile& file : plan.files)
    sources.push_back({&file.source, &file.relativePath, &file.target});
  SyncSettings sync;
  sync.settingsText = SettingsText(encoder);
  sync.tagVersion = settings.tags.version == Id3v2Version::k3 ? 3 : 4;
  SyncPlan decided = PlanSync(sources, plan.syncFolders, plan.outsideFolders, mirror, sync,
                              SyncReaders(settings));
  for (size_t i = 0; i < plan.files.size(); ++i) {
    PlannedFile& file = plan.files[i];
    // The size comes from the sync's own result, so no further query is made for it; time is not
    // set here.
    file.measured = true;
    file.size = decided.sizes[i];
    switch (decided.actions[i]) {
      case SyncAction::kPassOver:
        file.action = PlannedAction::kPassOver;
        break;
      case SyncAction::kRetag:
        file.action = PlannedAction::kRetag;
        break;
      case SyncAction::kMove:
        file.action = PlannedAction::kMove;
        // Only a move has an old path to take over; decided is not needed afterwards, so its
        // strings are moved out.
        file.moveFrom = std::move(decided.moveFrom[i]);
        break;
      case SyncAction::kConvert:
        file.action = PlannedAction::kConvert;
        break;
    }
  }
  plan.removals = std::move(decided.removals);
}

void PrintPlan(const BatchPlan& plan) {
  // Indexed by the action's numeric value, so the values of PlannedAction must stay within 0 to 3.
  int32_t counts[4] = {};
  for (const PlannedFile& file : plan.files) {
    // Counted before the word is looked up, so that files passed over appear in the summary though
    // they get no line.
    ++counts[static_cast<int>(file.action)];
    const char16_t* word = ActionWord(file.action);
    if (word == nullptr) continue;
    if (file.action == PlannedAction::kMove) {
      WriteListW(word, file.moveFrom.TextW(), u" to ", file.target.TextW(), u"\r\n", nullptr);
    } else {
      // A conversion is listed by the source it reads, a retag by the MP3 it concerns.
      const String& shown = file.action == PlannedAction::kConvert ? file.source : file.target;
      WriteListW(word, shown.TextW(), u"\r\n", nullptr);
    }
  }
  for (const String& removal : plan.removals)
    WriteListW(u"Remove: ", removal.TextW(), u"\r\n", nullptr);
  // Removals belong to no source, so their number comes from their own list and not from counts.
  PrintA("Plan: %d to convert, %d to retag, %d to move, %d to remove, %d to pass over\r\n",
         counts[static_cast<int>(PlannedAction::kConvert)],
         counts[static_cast<int>(PlannedAction::kRetag)],
         counts[static_cast<int>(PlannedAction::kMove)], static_cast<int>(plan.removals.size()),
         counts[static_cast<int>(PlannedAction::kPassOver)]);
}
