// The command line of korven-analyze: its modes, its -jN and the files and folders it takes.
#pragma once

#include <string>
#include <vector>

enum class AnalyzeMode { kReport, kCheck, kJson, kFix };

struct AnalyzeOptions {
  AnalyzeMode mode = AnalyzeMode::kReport;
  int jobs = 1;
  bool dry = false;        // --fix --dry: tell what would be repaired, change nothing
  char recordEnd = '\n';  // -0: NUL after each --check or --fix record
  std::vector<std::string> paths;  // as given: files and folders, bytes as the system takes them
};

// What the command line asks for.
enum class AnalyzeCommand { kRun, kHelp, kUsageError };

// The usage text (--help on standard output, after a usage error on standard error).
extern const char kAnalyzeUsage[];

// Reads the arguments after the program's name into options.
AnalyzeCommand ParseAnalyzeOptions(const std::vector<std::string>& args, AnalyzeOptions& options);
