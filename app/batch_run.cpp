#include "app/batch_run.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "app/console_progress.h"
#include "app/console_writers.h"
#include "app/batch_summary.h"
#include "app/folder_target.h"
#include "app/parallel_batch.h"
#include "app/update_checks.h"
#include "core/fatal.h"
#include "core/text_functions.h"
#include "files/file_ops.h"
#include "files/file_spec.h"
#include "files/source_list.h"
#include "platform/stop_request.h"

namespace {

// Prints the problem text and asks whether to go on (answered yes without a key with /yes).
// Returns -1 or 0 as the exit code when the run ends here, or 1 to go on.
int ReportProblems(String& problems, const FileNameList& files, bool yes) {
  problems.TrimRightW();
  if (problems.IsEmpty()) return 1;
  WriteLineW(problems.TextW());
  if (files.count == 0) return -1;
  WriteA("\r\nDo you wish to proceed anyway (Y/N)?");
  uint32_t key = yes ? 'Y' : WaitKey();
  if ((ToUpperAsciiChar(key) & 0xFF) != 'Y') return 0;
  WriteA("\r\n\r\n");
  return 1;
}

// Converts the files one after the other, with the console printer; files the summary already
// shows as passed over (/update) get their line only. Returns the exit code, or puts a failed
// FLAC decode's text in fatalMessage (the exit code is then of no use).
int RunOneAtATime(EncoderEngine& engine, const FileNameList& files,
                  const std::function<String(int32_t)>& targetOf, const BatchSettings& settings,
                  BatchSummary& summary, String& fatalMessage) {
  // One printer for the whole run, so that its percentage lines keep their pace across files.
  ConsoleProgress printer;
  // The lines of passed-over files in a row go out together, in writes of up to about 64 KB.
  String passedOver;
  for (int32_t i = 0; i < files.count; ++i) {
    if (summary.OutcomeOf(i) == FileOutcome::kPassedOver) {
      if (i > 0) passedOver.AppendW(u"\r\n");
      AppendPassedOver(passedOver, files.GetAt(i));
      if (passedOver.CountW() >= 32768) {
        WriteW(passedOver.TextW());
        passedOver.Clear();
      }
      continue;
    }
    if (!passedOver.IsEmpty()) WriteW(passedOver.TextW());
    passedOver.Clear();
    if (platform::StopRequested()) return -2;
    if (i > 0) WriteW(u"\r\n");
    FileConversion conversion(engine, files.GetAt(i), targetOf(i), settings);
    FileResult result = conversion.Run(printer);
    summary.Note(i, conversion.outcome());
    if (result.end == FileEnd::kStopped) return -2;
    if (result.end == FileEnd::kFatal) {
      fatalMessage.MoveFrom(result.fatalMessage);
      return 1;
    }
  }
  if (!passedOver.IsEmpty()) WriteW(passedOver.TextW());
  return 0;
}

// The files of the run and, for each, the folder it was found from: from the file specification,
// or from the list that /list names (its relative paths, and the mirrored tree, taken from the
// current folder); with /shard only this run's share. False, after its message, when the list
// cannot be read.
bool CollectSources(const String& source, const BatchSettings& settings, FileNameList& files,
                    FileNameList& searchFolders, String& problems, const FoundFileHook& found) {
  if (settings.listSources) {
    std::string bytes;
    if (!ReadListBytes(source, bytes)) {
      PrintW(u"The list of sources \"%s\" cannot be read.\r\n", source.TextW());
      return false;
    }
    const String base = CurrentFolder();
    ReadSourceList(bytes, base, settings.share, files, problems);
    searchFolders.Clear();
    for (int32_t i = 0; i < files.count; ++i) searchFolders.AddCopy(base);
    return true;
  }
  ExpandFileSpec(source, files, CurrentFolder(), problems, &searchFolders, found);
  if (settings.share.shares <= 1) return true;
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

// Without a target, two sources that would write the same MP3 (a.flac and a.wav of one
// folder): the later would replace the earlier's MP3, so it is left out, and a problem line
// names both.
void LeaveOutSharedTargets(FileNameList& files, String& problems) {
  std::unordered_map<std::u16string, int32_t> firstWith;
  FileNameList kept;
  for (int32_t i = 0; i < files.count; ++i) {
    const String& path = files.GetAt(i);
    String target = TargetPathOf(path, String());
    auto [place, added] =
        firstWith.try_emplace(std::u16string(target.TextW(), target.CountW()), i);
    if (added) {
      kept.AddCopy(path);
      continue;
    }
    problems.AppendListW(u"The files \"", files.GetAt(place->second).TextW(), u"\" and \"",
                         path.TextW(), u"\" would both be written to \"", target.TextW(),
                         u"\"; only the first is converted.\r\n");
  }
  if (kept.count != files.count) files = std::move(kept);
}

}  // namespace

int RunBatch(EncoderEngine& engine, const String& source, const String& target,
             const BatchSettings& settings) {
  FileNameList files;
  FileNameList searchFolders;
  String problems;
  // A folder target holds each file's MP3 under its path below the folder searched.
  const String targetFolder = TargetFolderOf(target);
  auto targetFor = [&](const String& path, const String& searchFolder) {
    if (targetFolder.IsEmpty()) return target;
    return MirroredTargetPath(path, searchFolder, targetFolder);
  };
  auto upToDate = [&](const String& path, const String& searchFolder) {
    return !platform::StopRequested() &&
           IsUpToDate(path, TargetPathOf(path, targetFor(path, searchFolder)));
  };
  // With /update and more than one thread, the sources of a file specification are checked as
  // the walk finds them, beside it.
  std::unique_ptr<EarlyUpdateChecks> early;
  FoundFileHook found;
  if (settings.update && settings.jobs > 1 && !settings.listSources) {
    early = std::make_unique<EarlyUpdateChecks>(settings.jobs - 1, upToDate);
    found = [&](const String& path, const String& searchFolder) {
      if (InShare(path, searchFolder, settings.share)) early->Offer(path, searchFolder);
    };
  }
  if (!CollectSources(source, settings, files, searchFolders, problems, found)) return -1;
  if (early) early->Finish();
  // A stop request outside an encode ends the run at once; nothing was written yet.
  if (platform::StopRequested()) return -2;
  // Without a target (so no folder target, the one use of searchFolders), two sources that
  // would write one MP3 are a problem.
  if (target.IsEmpty()) LeaveOutSharedTargets(files, problems);
  // The answers found before a question that waits for a key may be old by the time it is
  // answered.
  if (!problems.IsEmpty() && !settings.yes) early.reset();
  int proceed = ReportProblems(problems, files, settings.yes);
  if (proceed != 1) return proceed;

  BatchSettings run = settings;
  run.folderTarget = !targetFolder.IsEmpty();
  auto targetOf = [&](int32_t i) { return targetFor(files.GetAt(i), searchFolders.GetAt(i)); };
  BatchSummary summary(files.count);
  // /update decides for every file before any is converted, from the MP3s as they were.
  int32_t toConvert = files.count;
  if (run.update) {
    const std::vector<int8_t> known =
        early ? early->Answers(files, searchFolders) : std::vector<int8_t>();
    toConvert -= summary.NotePassedOver(run.jobs, [&](int32_t i) {
      if (!known.empty() && known[i] >= 0) return !platform::StopRequested() && known[i] == 1;
      return upToDate(files.GetAt(i), searchFolders.GetAt(i));
    });
    if (platform::StopRequested()) return -2;
  }

  String fatalMessage;
  int exitCode;
  if (run.jobs > 1 && toConvert > 1) {
    exitCode = RunFilesInParallel(
        files.count, run.jobs, [&](int32_t i) { return TargetPathOf(files.GetAt(i), targetOf(i)); },
        [&](int32_t i) { return FileSizeOf(files.GetAt(i)); },
        [&](int32_t i, ConversionProgress& progress) {
          if (summary.OutcomeOf(i) == FileOutcome::kPassedOver) {
            String line;
            AppendPassedOver(line, files.GetAt(i));
            WriteW(line.TextW());
            return FileResult();
          }
          FileConversion conversion(engine, files.GetAt(i), targetOf(i), run);
          FileResult result = conversion.Run(progress);
          summary.Note(i, conversion.outcome());
          return result;
        },
        fatalMessage);
  } else {
    exitCode = RunOneAtATime(engine, files, targetOf, run, summary, fatalMessage);
  }
  // A failed FLAC decode ends the process, the same way in both kinds of run.
  if (!fatalMessage.IsEmpty()) FatalExitA(fatalMessage.TextA());
  if (exitCode != 0 || !run.summary) return exitCode;
  summary.Print(files);
  return summary.AnyFailed() ? kExitSomeFailed : 0;
}
