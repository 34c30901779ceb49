// korven-analyze's run over its files and folders: each file's report, --check line or JSON
// record, written in argument order to the sink, and the exit code.
#pragma once

#include <string>

#include "analyze/analyze_options.h"

// Exit codes of korven-analyze.
constexpr int kAnalyzeExitUnreadable = 1;
constexpr int kAnalyzeExitUsage = 2;
constexpr int kAnalyzeExitProblem = 3;

// Where the run writes: standard output and standard error of the program, or a test's texts.
class AnalyzeSink {
 public:
  virtual ~AnalyzeSink() = default;
  virtual void out(const std::string& bytes) = 0;
  virtual void err(const std::string& bytes) = 0;
};

// What one file gave: its output and error text, and how it went.
struct AnalysedFile {
  std::string out;
  std::string err;
  enum Outcome { kClean, kProblem, kUnreadable } outcome = kClean;
};

// The analysis of the file at path (bytes) as the options ask for it.
AnalysedFile AnalyseFile(const std::string& path, const AnalyzeOptions& options);

// Analyses every file the options' paths give (folders walked), on options.jobs threads;
// returns the exit code.
int RunAnalyze(const AnalyzeOptions& options, AnalyzeSink& sink);

// The whole program: arguments, usage, the run on the console.
int KorvenAnalyzeMain(int argc, char** argv);
