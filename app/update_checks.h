// /update: the test whether a source's MP3 is up to date, asked for the sources of a file
// specification beside its walk, and the line of a source passed over.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "core/string.h"
#include "core/vector.h"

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
