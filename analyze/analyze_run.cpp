#include "analyze/analyze_run.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "analysis/audit.h"
#include "analysis/file_window.h"
#include "analysis/mp3_analysis.h"
#include "analysis/report_output.h"
#include "analyze/file_repair.h"
#include "analyze/library_walk.h"
#include "core/fatal.h"
#include "core/ordered_run.h"
#include "files/file_error.h"
#include "files/memory_stream.h"
#include "files/path_text.h"
#include "platform/console.h"

namespace {

// The report's UTF-16 text as UTF-8 (the ANSI code page), "?" for what it cannot show.
std::string ReportBytes(const MemoryStream& report) {
  String bytes;
  const String& text = report.buffer();
  if (!ToCodePage(text.TextW(), text.CountW(), bytes, kAnsiCodePage, "?", /*noBestFit=*/false)) {
    return {};
  }
  return std::string(bytes.TextA(), static_cast<size_t>(bytes.length));
}

// A folder the walk could not read, as each mode tells an unreadable file.
AnalysedFile UnwalkedFolder(const std::string& path, const std::string& error,
                            const AnalyzeOptions& options) {
  AnalysedFile result;
  result.outcome = AnalysedFile::kUnreadable;
  switch (options.mode) {
    case AnalyzeMode::kReport:
      result.err = "korven-analyze: " + path + ": " + error + "\n";
      break;
    case AnalyzeMode::kJson:
      result.out = JsonError(path, error) + "\n";
      break;
    case AnalyzeMode::kCheck:
    case AnalyzeMode::kFix:
      result.out = UnreadableRecord(path, error, options.recordEnd);
      break;
  }
  return result;
}

// Runs the files of walk on options.jobs threads; print gets each file's result in walk order.
// The runner's items are batches of a few files, so that its hand-overs do not weigh on a
// library of small files.
template <class Print>
void RunFiles(LibraryWalk& walk, const AnalyzeOptions& options, Print print) {
  constexpr size_t kBatch = 8;
  struct Batch {
    std::vector<std::pair<std::string, std::string>> entries;  // path, walk error
    std::vector<AnalysedFile> results;
  };
  std::mutex mutex;
  std::map<int64_t, Batch> batches;
  OrderedWork items;
  items.take = [&](int64_t index) {
    Batch batch;
    for (std::string path, error; batch.entries.size() < kBatch && walk.next(path, error);) {
      batch.entries.emplace_back(std::move(path), std::move(error));
    }
    if (batch.entries.empty()) return false;
    std::lock_guard<std::mutex> lock(mutex);
    batches.emplace(index, std::move(batch));
    return true;
  };
  items.work = [&](int64_t index) {
    Batch* batch;
    {
      std::lock_guard<std::mutex> lock(mutex);
      batch = &batches.at(index);  // map nodes stay where they are
    }
    for (const auto& [path, error] : batch->entries) {
      batch->results.push_back(error.empty() ? AnalyseFile(path, options)
                                             : UnwalkedFolder(path, error, options));
    }
  };
  items.emit = [&](int64_t index) {
    Batch batch;
    {
      std::lock_guard<std::mutex> lock(mutex);
      auto done = batches.find(index);
      batch = std::move(done->second);
      batches.erase(done);
    }
    for (const AnalysedFile& result : batch.results) print(result);
    return true;
  };
  // A worker does not run further ahead of the printing than this, so results do not pile up
  // behind one slow file.
  items.lookAhead = 4 * static_cast<int64_t>(options.jobs);
  RunOrdered(options.jobs, items);
}

// Standard output through the console layer (UTF-8 bytes as they are), errors on stderr.
class ConsoleSink : public AnalyzeSink {
 public:
  void out(const std::string& bytes) override {
    if (bytes.empty()) return;
    platform::FileWrite(platform::StdOutputHandle(), bytes.data(),
                        static_cast<int32_t>(bytes.size()));
  }
  void err(const std::string& bytes) override {
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  }
};

void FatalHook(const char* message) {
  std::fprintf(stderr, "korven-analyze: %s\n", message);
}

// The threads that read a large file ahead of its walk (and work out its music CRC): the
// processors the other files' workers leave, at most kMaxHelpers (past them the memory is
// the bound).
int32_t HelperThreads(int32_t jobs) {
  constexpr int32_t kMaxHelpers = 4;
  static const int32_t processors = WorkersForEveryProcessor(kMaxJobs);
  return std::min(kMaxHelpers, std::max(processors / std::max(jobs, 1) - 1, 0));
}

}  // namespace

AnalysedFile AnalyseFile(const std::string& path, const AnalyzeOptions& options) {
  AnalysedFile result;
  const char end = options.recordEnd;
  switch (options.mode) {
    case AnalyzeMode::kReport: {
      MemoryStream report;
      const int32_t read =
          WriteTargetDetails(PathFromUtf8(path.c_str()), report, HelperThreads(options.jobs));
      result.out = ReportBytes(report);
      if (read != FileError::kSuccess) {
        result.outcome = AnalysedFile::kUnreadable;
        // A missing file is named in the report; any other read failure is told here.
        if (read != FileError::kNotFound) {
          result.err = "korven-analyze: " + path + ": " + FileWindow::Message(read) + "\n";
        }
      }
      return result;
    }
    case AnalyzeMode::kFix: {
      const RepairOutcome repair = RepairFile(path, options.dry);
      result.out = repair.line + end;
      if (repair.kind == RepairOutcome::kFailed) result.outcome = AnalysedFile::kUnreadable;
      if (repair.kind == RepairOutcome::kRefused) result.outcome = AnalysedFile::kProblem;
      return result;
    }
    case AnalyzeMode::kCheck:
    case AnalyzeMode::kJson:
      break;
  }
  const String name = PathFromUtf8(path.c_str());
  Mp3Audit audit;
  audit.readTagFrames = options.mode == AnalyzeMode::kJson;
  audit.crcThreads = HelperThreads(options.jobs);
  Mp3Analysis analysis;
  analysis.readAheadThreads = audit.crcThreads;
  const bool read = audit.auditFile(name) &&
                    (options.mode != AnalyzeMode::kJson || analysis.scanFile(name));
  if (!read) {
    result.outcome = AnalysedFile::kUnreadable;
    const std::string error = FileWindow::Message(audit.readResult != 0 ? audit.readResult
                                                                        : analysis.readResult);
    result.out = options.mode == AnalyzeMode::kJson ? JsonError(path, error) + "\n"
                                                    : UnreadableRecord(path, error, end);
    return result;
  }
  if (audit.verdict() != AuditVerdict::kClean) result.outcome = AnalysedFile::kProblem;
  result.out = options.mode == AnalyzeMode::kJson ? JsonRecord(path, analysis, audit) + "\n"
                                                  : CheckRecords(path, audit, end);
  return result;
}

int RunAnalyze(const AnalyzeOptions& options, AnalyzeSink& sink) {
  LibraryWalk walk(options.paths);
  int64_t files = 0, withProblems = 0, unreadable = 0;
  RunFiles(walk, options, [&](const AnalysedFile& result) {
    ++files;
    if (result.outcome == AnalysedFile::kProblem) ++withProblems;
    if (result.outcome == AnalysedFile::kUnreadable) ++unreadable;
    sink.out(result.out);
    sink.err(result.err);
  });
  if (options.mode == AnalyzeMode::kCheck) {
    char line[160];
    std::snprintf(line, sizeof line, "%lld files: %lld clean, %lld with problems, %lld unreadable%c",
                  static_cast<long long>(files),
                  static_cast<long long>(files - withProblems - unreadable),
                  static_cast<long long>(withProblems), static_cast<long long>(unreadable),
                  options.recordEnd);
    // The NUL of -0 is part of the record.
    sink.out(std::string(line, std::strlen(line) + (options.recordEnd == 0 ? 1 : 0)));
  }
  if (unreadable > 0) return kAnalyzeExitUnreadable;
  if (options.mode != AnalyzeMode::kReport && withProblems > 0) return kAnalyzeExitProblem;
  return 0;
}

int KorvenAnalyzeMain(int argc, char** argv) {
  SetFatalHookA(FatalHook);  // out of memory, for one, is told on standard error
  AnalyzeOptions options;
  switch (ParseAnalyzeOptions(std::vector<std::string>(argv + 1, argv + argc), options)) {
    case AnalyzeCommand::kHelp:
      std::fputs(kAnalyzeUsage, stdout);
      return 0;
    case AnalyzeCommand::kUsageError:
      std::fputs(kAnalyzeUsage, stderr);
      return kAnalyzeExitUsage;
    case AnalyzeCommand::kRun:
      break;
  }
  ConsoleSink console;
  return RunAnalyze(options, console);
}
