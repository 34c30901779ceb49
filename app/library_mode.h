// Library runs: a folder as target that receives the MP3s under the sources' paths relative to
// the folder they were found from, passing over sources whose MP3 is up to date (/update), and
// the closing summary of a run (/summary).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/string.h"
#include "core/vector.h"

// The absolute folder that target names when it is a folder target: it ends with "/" or names
// an existing folder, taken relative to the current folder. Empty for a file target.
String TargetFolderOf(const String& target);

// The MP3 of sourcePath in targetFolder: at the source's path below searchFolder (the folder
// the specification searched it from), with the extension "mp3".
String MirroredTargetPath(const String& sourcePath, const String& searchFolder,
                          const String& targetFolder);

// Creates the folders that the MP3 targetPath of sourcePath needs; false, after the source's
// path and the failure line of code 6, when that fails.
bool MakeTargetFolders(const String& sourcePath, const String& targetPath);

// True when the MP3 targetPath exists and was changed no earlier than sourcePath.
bool IsUpToDate(const String& sourcePath, const String& targetPath);
// /update's question asked for the sources as the walk of the file specification finds them, on
// worker threads beside the walk, so that the walk and the file-system queries overlap.
class EarlyUpdateChecks {
 public:
  using Question = std::function<bool(const String& path, const String& searchFolder)>;
  // `workers` threads (none: every question waits for Finish) answer `upToDate`.
  EarlyUpdateChecks(int32_t workers, Question upToDate);
  ~EarlyUpdateChecks();
  EarlyUpdateChecks(const EarlyUpdateChecks&) = delete;
  EarlyUpdateChecks& operator=(const EarlyUpdateChecks&) = delete;

  // Queues the question for a source found from searchFolder (on the thread that made this
  // object; the questions reach the workers in groups).
  void Offer(const String& path, const String& searchFolder);
  // Waits for the answers to every question offered (with no workers, answers them on this
  // thread).
  void Finish();
  // After Finish, for each of the files (in the order of the walk, some left out) and the
  // folders they were found from: 1 when it is up to date, 0 when not, -1 when it was not
  // offered so.
  std::vector<int8_t> Answers(const Vector<String>& files, const Vector<String>& folders) const;

 private:
  struct Check {
    String path;
    const String* searchFolder;  // one of folders_
    bool upToDate = false;
  };
  // Waits until check `index` has been handed over; false once none is left.
  bool Take(int64_t index);
  void Answer(int64_t index);
  void Hand();  // gives the pending checks to the workers
  void Run(int32_t workers);

  Question upToDate_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<String> folders_;  // the search folders offered (a deque keeps them in place)
  std::vector<Check> pending_;  // offered, not yet handed to the workers
  std::deque<Check> checks_;    // handed, in the order offered (in place while workers read)
  bool closing_ = false;
  std::thread workers_;  // runs the workers while the walk goes on
};

// Appends the line that passes sourcePath over to text.
void AppendPassedOver(String& text, const String& sourcePath);

// How a file of the batch ended, as the summary counts it.
enum class FileOutcome : uint8_t {
  kNotRun,      // not reached: the run was stopped before it
  kConverted,   // its MP3 was written (a failed tag copy included)
  kPassedOver,  // /update: its MP3 was up to date
  kFailed,      // no MP3 was written
};

// The outcome of every file of a run. Each file's outcome is noted by the one thread that
// converts it; the summary is read once every file has ended.
class BatchSummary {
 public:
  explicit BatchSummary(int32_t files) : outcomes_(files, FileOutcome::kNotRun) {}
  void Note(int32_t file, FileOutcome outcome) { outcomes_[file] = outcome; }
  FileOutcome OutcomeOf(int32_t file) const { return outcomes_[file]; }
  bool AnyFailed() const;
  // Notes kPassedOver for each file for which upToDate is true, asking on up to `threads`
  // threads at once (each file once, by one of them); returns how many there are.
  int32_t NotePassedOver(int32_t threads, const std::function<bool(int32_t)>& upToDate);
  // After the last file's block: an empty line, "Summary: C converted, P passed over, F
  // failed", then "Failed: " and the path of each failed file (paths[i] for file i).
  void Print(const Vector<String>& paths) const;

 private:
  std::vector<FileOutcome> outcomes_;
};

// The exit code of a run with /summary that ended normally but with failed files.
constexpr int kExitSomeFailed = 3;
