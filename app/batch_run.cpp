#include "app/batch_run.h"

#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "app/batch_plan.h"
#include "app/batch_summary.h"
#include "app/console_progress.h"
#include "app/console_writers.h"
#include "app/folder_target.h"
#include "app/library_sync.h"
#include "app/parallel_batch.h"
#include "app/update_checks.h"
#include "core/fatal.h"
#include "core/text_functions.h"
#include "encoder/encoder_engine.h"
#include "files/path.h"
#include "platform/stop_request.h"

namespace {

// Prints the problem text and asks whether to go on (answered yes without a key with /yes).
// Returns -1 or 0 as the exit code when the run ends here, or 1 to go on.
int ReportProblems(String& problems, size_t files, bool yes) {
  problems.TrimRightW();
  if (problems.IsEmpty()) return 1;
  WriteLineW(problems.TextW());
  if (files == 0) return -1;
  WriteA("\r\nDo you wish to proceed anyway (Y/N)?");
  uint32_t key = yes ? 'Y' : WaitKey();
  if ((ToUpperAsciiChar(key) & 0xFF) != 'Y') return 0;
  WriteA("\r\n\r\n");
  return 1;
}

// The run of a plan: each file's action, its outcome in the summary.
class PlanRun {
 public:
  PlanRun(EncoderEngine& engine, const BatchPlan& plan, const BatchSettings& settings)
      : engine_(engine), plan_(plan), settings_(settings), summary_(Count()) {
    for (int32_t i = 0; i < Count(); ++i)
      if (File(i).action == PlannedAction::kPassOver) summary_.Note(i, FileOutcome::kPassedOver);
  }

  int32_t Count() const { return static_cast<int32_t>(plan_.files.size()); }
  const PlannedFile& File(int32_t i) const { return plan_.files[static_cast<size_t>(i)]; }
  BatchSummary& summary() { return summary_; }
  // Whether file i prints nothing: a source /sync passes over.
  bool Silent(int32_t i) const {
    return settings_.sync && File(i).action == PlannedAction::kPassOver;
  }
  // How many files do work that takes time (an encode).
  int32_t ToConvert() const {
    int32_t count = 0;
    for (const PlannedFile& file : plan_.files) count += file.action == PlannedAction::kConvert;
    return count;
  }

  // Works file i with its lines on the console.
  FileResult Work(int32_t i, ConversionProgress& progress) {
    const PlannedFile& file = File(i);
    switch (file.action) {
      case PlannedAction::kPassOver:
        if (!settings_.sync) {
          String line;
          AppendPassedOver(line, file.source);
          WriteW(line.TextW());
        }
        return FileResult();
      case PlannedAction::kRetag:
      case PlannedAction::kMove: {
        if (platform::StopRequested()) return Stopped();
        const bool done = RetagOrMove(file.source, file.relativePath, file.target, file.moveFrom,
                                      plan_.targetFolder, engine_.settings, settings_.tags);
        summary_.Note(i, !done ? FileOutcome::kFailed
                               : file.action == PlannedAction::kMove ? FileOutcome::kMoved
                                                                     : FileOutcome::kRetagged);
        return FileResult();
      }
      case PlannedAction::kConvert:
        break;
    }
    FileConversion conversion(engine_, file, plan_.targetFolder, settings_);
    FileResult result = conversion.Run(progress);
    summary_.Note(i, conversion.outcome());
    return result;
  }

  // One file after the other, with the console printer. The lines of /update's passed-over
  // files in a row go out together, in writes of up to about 64 KB. Returns the exit code, or
  // puts a failed FLAC decode's text in fatalMessage (the exit code is then of no use).
  int OneAtATime(String& fatalMessage) {
    // One printer for the whole run, so that its percentage lines keep their pace across files.
    ConsoleProgress printer;
    String passedOver;
    for (int32_t i = 0; i < Count(); ++i) {
      if (Silent(i)) continue;
      if (File(i).action == PlannedAction::kPassOver) {
        if (printed_) passedOver.AppendW(u"\r\n");
        printed_ = true;
        AppendPassedOver(passedOver, File(i).source);
        if (passedOver.CountW() >= 32768) {
          WriteW(passedOver.TextW());
          passedOver.Clear();
        }
        continue;
      }
      if (!passedOver.IsEmpty()) WriteW(passedOver.TextW());
      passedOver.Clear();
      if (platform::StopRequested()) return -2;
      if (printed_) WriteW(u"\r\n");
      printed_ = true;
      FileResult result = Work(i, printer);
      if (result.end == FileEnd::kStopped) return -2;
      if (result.end == FileEnd::kFatal) {
        fatalMessage.MoveFrom(result.fatalMessage);
        return 1;
      }
    }
    if (!passedOver.IsEmpty()) WriteW(passedOver.TextW());
    return 0;
  }

  int InParallel(String& fatalMessage) {
    return RunFilesInParallel(
        plan_, settings_.jobs,
        [this](int32_t i, ConversionProgress& progress) { return Work(i, progress); }, printed_,
        fatalMessage);
  }

  // /sync, after the walk: the MP3s whose sources are gone, one line each, in one block.
  void RemoveGone() {
    bool first = true;
    for (const String& mp3 : plan_.removals) {
      if (platform::StopRequested()) return;
      if (first && printed_) WriteW(u"\r\n");
      first = false;
      printed_ = true;
      if (RemoveFromMirror(mp3, plan_.targetFolder)) {
        WriteListW(u"Removed: ", mp3.TextW(), u"\r\n", nullptr);
        summary_.NoteRemoved();
      } else {
        WriteListW(u"Failed to remove \"", mp3.TextW(), u"\".\r\n", nullptr);
        summary_.NoteRemovalFailed(mp3);
      }
    }
  }

  // The closing summary (/summary) and the exit code of a run that got this far.
  int Finish(int exitCode) {
    if (settings_.summary) {
      summary_.Print([this](int32_t i) -> const String& { return File(i).source; },
                     settings_.sync);
    }
    if (exitCode != 0) return exitCode;
    return (settings_.summary || settings_.sync) && summary_.AnyFailed() ? kExitSomeFailed : 0;
  }

 private:
  static FileResult Stopped() {
    FileResult result;
    result.end = FileEnd::kStopped;
    return result;
  }

  EncoderEngine& engine_;
  const BatchPlan& plan_;
  const BatchSettings& settings_;
  BatchSummary summary_;
  bool printed_ = false;  // whether a file's block was printed
};

// /sync: the mirror read on a thread of its own while the sources are walked.
class MirrorReading {
 public:
  MirrorReading(const String& folder, int32_t jobs)
      : folder_(folder), thread_([this, jobs] { mirror_ = ReadMirror(folder_, jobs); }) {}
  ~MirrorReading() { Wait(); }
  MirrorReading(const MirrorReading&) = delete;
  MirrorReading& operator=(const MirrorReading&) = delete;

  Mirror& Get() {
    Wait();
    return mirror_;
  }

 private:
  void Wait() {
    if (thread_.joinable()) thread_.join();
  }

  const String folder_;
  Mirror mirror_;
  std::thread thread_;
};

// Takes the lock of a /sync run's target folder; false, after the line that says why, when
// another run holds it or it cannot be had.
bool LockTargetFolder(TargetFolderLock& lock, const String& folder) {
  int64_t holder = 0;
  const TargetFolderLock::Result taken = lock.Take(folder, holder);
  if (taken == TargetFolderLock::Result::kTaken) return true;
  if (taken == TargetFolderLock::Result::kFailed) {
    WriteListW(u"The target folder \"", folder.TextW(), u"\" cannot be locked.\r\n", nullptr);
    return false;
  }
  WriteListW(u"The target folder \"", folder.TextW(), u"\" is being synchronised by another run",
             nullptr);
  if (holder > 0) PrintA(" (process %lld)", static_cast<long long>(holder));
  WriteA(".\r\n");
  return false;
}

// The folder paths and sources of the plan, in its order, for the answers of the early checks.
std::vector<int8_t> EarlyAnswers(const EarlyUpdateChecks& early, const BatchPlan& plan) {
  FileNameList files, folders;
  for (const PlannedFile& file : plan.files) {
    files.AddCopy(file.source);
    folders.AddCopy(plan.searchFolders.GetAt(file.folder));
  }
  return early.Answers(files, folders);
}

}  // namespace

int RunBatch(EncoderEngine& engine, const String& source, const String& target,
             const BatchSettings& settings) {
  const String targetFolder = TargetFolderOf(target);
  // /sync: the target folder is locked before its MP3s are read, and they are read beside the
  // walk of the sources.
  TargetFolderLock lock;
  std::unique_ptr<MirrorReading> mirror;
  if (settings.sync) {
    if (targetFolder.IsEmpty()) {
      const char16_t separator[2] = {SeparatorOf(kNativePathStyle), 0};
      WriteListW(u"The /sync switch needs a folder target: a target that ends with \"",
                 separator, u"\" or names a folder.\r\n", nullptr);
      return -1;
    }
    if (!settings.dry && !LockTargetFolder(lock, targetFolder)) return kExitTargetBusy;
    mirror = std::make_unique<MirrorReading>(targetFolder, SyncReaders(settings));
  }
  // With /update and more than one thread, the sources of a file specification are checked as
  // the walk finds them, beside it.
  std::unique_ptr<EarlyUpdateChecks> early;
  FoundFileHook found;
  if (settings.update && !settings.sync && settings.jobs > 1 && !settings.listSources) {
    early = std::make_unique<EarlyUpdateChecks>(
        settings.jobs - 1, [&](const String& path, const String& searchFolder) {
          const String mp3 = targetFolder.IsEmpty()
                                 ? TargetPathOf(path, target)
                                 : MirroredTargetPath(path, searchFolder, targetFolder);
          return !platform::StopRequested() && IsUpToDate(path, mp3);
        });
    found = [&](const String& path, const String& searchFolder) {
      if (InShare(path, searchFolder, settings.share)) early->Offer(path, searchFolder);
    };
  }
  // Plan: every source with its target and size, two with one target a problem.
  BatchPlan plan;
  String problems;
  if (!PlanSources(source, target, settings, plan, problems, found)) return -1;
  if (early) early->Finish();
  // A stop request outside an encode ends the run at once; nothing was written yet.
  if (platform::StopRequested()) return -2;
  // The answers found before a question that waits for a key may be old by the time it is
  // answered.
  if (!problems.IsEmpty() && !settings.yes) early.reset();
  // Ask.
  int proceed = ReportProblems(problems, plan.files.size(), settings.yes);
  if (proceed != 1) return proceed;

  // Decide, from the MP3s as they are before anything is written.
  if (settings.sync) {
    PlanSyncActions(plan, mirror->Get(), engine.settings, settings);
    if (platform::StopRequested()) return -2;
    if (settings.dry) {
      PrintPlan(plan);
      return 0;
    }
  } else if (settings.update) {
    PlanUpdate(plan, settings.jobs, early ? EarlyAnswers(*early, plan) : std::vector<int8_t>());
    if (platform::StopRequested()) return -2;
  }

  // Run.
  MeasureSourcesToConvert(plan);
  PlanRun run(engine, plan, settings);
  String fatalMessage;
  int exitCode = run.ToConvert() > 1 && settings.jobs > 1 ? run.InParallel(fatalMessage)
                                                          : run.OneAtATime(fatalMessage);
  if (fatalMessage.IsEmpty() && exitCode == 0 && settings.sync) run.RemoveGone();
  // A failed FLAC decode ends the process, the same way in both kinds of run; a run that
  // counts its files says first what it did.
  if (!fatalMessage.IsEmpty()) {
    run.Finish(exitCode);
    FatalExitA(fatalMessage.TextA());
  }
  return run.Finish(exitCode);
}
