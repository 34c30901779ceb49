// korven-analyze [--check | --json] [-jN] FILE|FOLDER...: the target report of each MP3 file,
// as korven /ao prints it after an encode, on standard output as UTF-8; or, for an audit of a
// library, one line per file in bad shape (--check) or one JSON object per file (--json).
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "analysis/audit.h"
#include "analysis/file_window.h"
#include "analysis/library_walk.h"
#include "analysis/mp3_analysis.h"
#include "analysis/target_details.h"
#include "core/fatal.h"
#include "core/ordered_run.h"
#include "files/file_error.h"
#include "files/memory_stream.h"
#include "files/path_text.h"
#include "platform/console.h"

namespace {

constexpr char kUsage[] =
    "usage: korven-analyze [--check | --json] [-jN] [--] FILE|FOLDER...\n"
    "Prints the report on each MP3 file. A folder is searched with its subfolders for files\n"
    "whose names end in .mp3 (in any letter case), in sorted order.\n"
    "  --check  one line for each file that has a problem, fails an integrity check or cannot\n"
    "           be read, then a count line; nothing for a clean file\n"
    "  --json   one JSON object per file (JSON Lines), with the integrity checks\n"
    "  -jN      analyses N files side by side (-j: one per processor core); the output stays\n"
    "           in argument order\n"
    "Exit codes: 0 every file was read (with --check or --json: and is clean); 1 a file could\n"
    "not be read; 2 usage error; 3 (with --check or --json) every file was read and at least\n"
    "one has a problem or fails an integrity check.\n";

constexpr int kExitUnreadable = 1;
constexpr int kExitUsage = 2;
constexpr int kExitProblem = 3;
constexpr int kMaxJobs = 64;

enum class Mode { kReport, kCheck, kJson };

struct Options {
  Mode mode = Mode::kReport;
  int jobs = 1;
  std::vector<std::string> paths;
};

// What one file gave: its output and error text, and how it went.
struct FileResult {
  std::string out;
  std::string err;
  enum Outcome { kClean, kProblem, kUnreadable } outcome = kClean;
};

void Write(const std::string& bytes, bool toError = false) {
  if (bytes.empty()) return;
  if (toError) {
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    return;
  }
  platform::FileWrite(platform::StdOutputHandle(), bytes.data(),
                      static_cast<int32_t>(bytes.size()));
}

// The report's UTF-16 text as UTF-8 (the ANSI code page), "?" for what it cannot show.
std::string ReportBytes(const MemoryStream& report) {
  String bytes;
  const String& text = report.buffer();
  if (!ToCodePage(text.TextW(), text.CountW(), bytes, kAnsiCodePage, "?", /*noBestFit=*/false)) {
    return {};
  }
  return std::string(bytes.TextA(), static_cast<size_t>(bytes.length));
}

FileResult AnalyseFile(const std::string& path, Mode mode) {
  FileResult result;
  if (mode == Mode::kReport) {
    MemoryStream report;
    const int32_t read = WriteTargetDetails(PathFromUtf8(path.c_str()), report);
    result.out = ReportBytes(report);
    if (read != FileError::kSuccess) {
      result.outcome = FileResult::kUnreadable;
      // A missing file is named in the report; any other read failure is told here.
      if (read != FileError::kNotFound) {
        result.err = "korven-analyze: " + path + ": " + FileWindow::Message(read) + "\n";
      }
    }
    return result;
  }
  Mp3Analysis analysis;
  analysis.checkIntegrity = true;
  if (!analysis.scanFile(PathFromUtf8(path.c_str()))) {
    result.outcome = FileResult::kUnreadable;
    const std::string error = FileWindow::Message(analysis.readResult);
    result.out = mode == Mode::kJson ? JsonError(path, error) + "\n"
                                     : DisplayPath(path) + ": cannot be read: " + error + "\n";
    return result;
  }
  const std::string line = CheckLine(DisplayPath(path), analysis);
  if (!line.empty()) result.outcome = FileResult::kProblem;
  if (mode == Mode::kJson) {
    result.out = JsonRecord(path, analysis) + "\n";
  } else if (!line.empty()) {
    result.out = line + "\n";
  }
  return result;
}

// Runs the files of walk on jobs threads; print gets each file's result in walk order.
template <class Print>
void RunFiles(LibraryWalk& walk, const Options& options, Print print) {
  if (options.jobs <= 1) {
    for (std::string path; walk.next(path);) print(AnalyseFile(path, options.mode));
    return;
  }
  std::mutex mutex;
  std::condition_variable changed;
  std::map<int64_t, FileResult> done;
  int64_t taken = 0, printed = 0;
  int running = options.jobs;
  // A worker does not run further ahead of the printing than this, so results do not pile up
  // behind one slow file.
  const int64_t ahead = 4 * static_cast<int64_t>(options.jobs);
  auto work = [&] {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return taken - printed < ahead; });
      std::string path;
      if (!walk.next(path)) break;
      const int64_t index = taken++;
      lock.unlock();
      FileResult result = AnalyseFile(path, options.mode);
      lock.lock();
      done.emplace(index, std::move(result));
      changed.notify_all();
    }
    --running;
    changed.notify_all();
  };
  std::vector<std::thread> workers;
  for (int i = 0; i < options.jobs; ++i) workers.emplace_back(work);
  {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return done.count(printed) != 0 || (running == 0 && done.empty()); });
      auto next = done.find(printed);
      if (next == done.end()) break;
      FileResult result = std::move(next->second);
      done.erase(next);
      ++printed;
      changed.notify_all();
      lock.unlock();
      print(result);
      lock.lock();
    }
  }
  for (std::thread& worker : workers) worker.join();
}

// Reads the options; false on a usage error.
bool ParseOptions(int argc, char** argv, Options& options) {
  bool optionsEnd = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (optionsEnd || arg[0] != '-' || arg[1] == 0) {
      options.paths.push_back(arg);
    } else if (std::strcmp(arg, "--") == 0) {
      optionsEnd = true;
    } else if (std::strcmp(arg, "--check") == 0 || std::strcmp(arg, "--json") == 0) {
      const Mode mode = arg[2] == 'c' ? Mode::kCheck : Mode::kJson;
      if (options.mode != Mode::kReport && options.mode != mode) return false;
      options.mode = mode;
    } else if (std::strncmp(arg, "-j", 2) == 0) {
      if (arg[2] == 0) {
        options.jobs = WorkersForEveryProcessor(kMaxJobs);
        continue;
      }
      char* end = nullptr;
      const long jobs = std::strtol(arg + 2, &end, 10);
      if (*end != 0 || jobs < 1 || jobs > kMaxJobs) return false;
      options.jobs = static_cast<int>(jobs);
    } else {
      return false;
    }
  }
  return !options.paths.empty();
}

void FatalHook(const char* message) {
  std::fprintf(stderr, "korven-analyze: %s\n", message);
}

}  // namespace

int main(int argc, char** argv) {
  SetFatalHookA(FatalHook);  // out of memory, for one, is told on standard error
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) break;
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  LibraryWalk walk(options.paths);
  int64_t files = 0, withProblems = 0, unreadable = 0;
  RunFiles(walk, options, [&](const FileResult& result) {
    ++files;
    if (result.outcome == FileResult::kProblem) ++withProblems;
    if (result.outcome == FileResult::kUnreadable) ++unreadable;
    Write(result.out);
    Write(result.err, /*toError=*/true);
  });
  if (options.mode == Mode::kCheck) {
    char line[160];
    std::snprintf(line, sizeof line, "%lld files: %lld clean, %lld with problems, %lld unreadable\n",
                  static_cast<long long>(files),
                  static_cast<long long>(files - withProblems - unreadable),
                  static_cast<long long>(withProblems), static_cast<long long>(unreadable));
    Write(line);
  }
  if (unreadable > 0) return kExitUnreadable;
  if (options.mode != Mode::kReport && withProblems > 0) return kExitProblem;
  return 0;
}
