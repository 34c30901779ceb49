#include "analyze/analyze_options.h"

#include <cstdlib>

#include "core/ordered_run.h"

const char kAnalyzeUsage[] =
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

AnalyzeCommand ParseAnalyzeOptions(const std::vector<std::string>& args, AnalyzeOptions& options) {
  // --help anywhere before "--" is the whole command.
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (arg == "--help") return AnalyzeCommand::kHelp;
  }
  bool optionsEnd = false;
  for (const std::string& arg : args) {
    if (optionsEnd || arg.size() < 2 || arg[0] != '-') {
      options.paths.push_back(arg);
    } else if (arg == "--") {
      optionsEnd = true;
    } else if (arg == "--check" || arg == "--json") {
      const AnalyzeMode mode = arg == "--check" ? AnalyzeMode::kCheck : AnalyzeMode::kJson;
      if (options.mode != AnalyzeMode::kReport && options.mode != mode) {
        return AnalyzeCommand::kUsageError;
      }
      options.mode = mode;
    } else if (arg.compare(0, 2, "-j") == 0) {
      if (arg.size() == 2) {
        options.jobs = WorkersForEveryProcessor(kMaxJobs);
        continue;
      }
      char* end = nullptr;
      const long jobs = std::strtol(arg.c_str() + 2, &end, 10);
      if (*end != 0 || jobs < 1 || jobs > kMaxJobs) return AnalyzeCommand::kUsageError;
      options.jobs = static_cast<int>(jobs);
    } else {
      return AnalyzeCommand::kUsageError;
    }
  }
  return options.paths.empty() ? AnalyzeCommand::kUsageError : AnalyzeCommand::kRun;
}
