/*
 * Turns the arguments after the program's name into a mode, a worker count and a list of paths,
 * and holds the usage text. ParseAnalyzeOptions looks for --help first, then fills options
 * argument by argument, and checks last what depends on the final mode, so --dry may stand before
 * --fix. Paths are appended and fields written as they are met: options should come in with its
 * defaults, and its contents count only after kRun.
 */
#include "analyze/analyze_options.h"

#include <cstdlib>

#include "core/ordered_run.h"

const char kAnalyzeUsage[] =
    "usage: korven-analyze [--check [-0] | --json | --fix [--dry] [-0]] [-jN] [--] FILE|FOLDER...\n"
    "Prints the report on each MP3 file. A folder is searched with its subfolders for files\n"
    "whose names end in .mp3 (in any letter case), in sorted order.\n"
    "  --check  one line for each problem of a file (PATH: OFFSET: TEXT) and for each file\n"
    "           that cannot be read (PATH: -: cannot be read: ERROR), then a count line\n"
    "  --json   one JSON object per file (JSON Lines), with its verdict and checks\n"
    "  --fix    repairs each MP3 file in bad shape in place (junk, a truncated last frame, a\n"
    "           copy of the ID3v1 tag, the Xing counts and LAME CRCs); one line per file\n"
    "  --dry    with --fix: tells what it would do and changes nothing\n"
    "  -0, --null  ends each line of --check and --fix with NUL instead of a line break\n"
    "  -jN      analyses N files side by side (-j: one per processor the process may use);\n"
    "           the output stays in argument order\n"
    "Exit codes: 0 every file was read (with --check or --json: and is clean; with --fix: and\n"
    "is clean or was repaired); 1 a file could not be read (or, with --fix, not be written);\n"
    "2 usage error; 3 (with --check, --json or --fix) every file was read and at least one\n"
    "has a problem left.\n";

AnalyzeCommand ParseAnalyzeOptions(const std::vector<std::string>& args, AnalyzeOptions& options) {
  // --help anywhere before "--" is the whole command.
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (arg == "--help") return AnalyzeCommand::kHelp;
  }
  bool optionsEnd = false;
  for (const std::string& arg : args) {
    // A lone "-" and an empty argument are too short to be options and count as paths.
    if (optionsEnd || arg.size() < 2 || arg[0] != '-') {
      options.paths.push_back(arg);
    } else if (arg == "--") {
      optionsEnd = true;
    } else if (arg == "--check" || arg == "--json" || arg == "--fix") {
      const AnalyzeMode mode = arg == "--check"  ? AnalyzeMode::kCheck
                               : arg == "--json" ? AnalyzeMode::kJson
                                                 : AnalyzeMode::kFix;
      // The same mode may be repeated; two different ones are an error.
      if (options.mode != AnalyzeMode::kReport && options.mode != mode) {
        return AnalyzeCommand::kUsageError;
      }
      options.mode = mode;
    } else if (arg == "--dry") {
      options.dry = true;
    } else if (arg == "-0" || arg == "--null") {
      options.recordEnd = '\0';
    } else if (arg.compare(0, 2, "-j") == 0) {
      if (arg.size() == 2) {
        options.jobs = WorkersForEveryProcessor(kMaxJobs);
        continue;
      }
      char* end = nullptr;
      const long jobs = std::strtol(arg.c_str() + 2, &end, 10);
      // strtol stops at the first character that does not belong to the number, so "-j2x" leaves
      // end at the x and is refused. A number too large for long comes back as LONG_MAX and fails
      // the upper bound.
      if (*end != 0 || jobs < 1 || jobs > kMaxJobs) return AnalyzeCommand::kUsageError;
      options.jobs = static_cast<int>(jobs);
    } else {
      return AnalyzeCommand::kUsageError;
    }
  }
  // --dry belongs to --fix, -0 to the line-per-record modes.
  if (options.dry && options.mode != AnalyzeMode::kFix) return AnalyzeCommand::kUsageError;
  // The NUL itself marks that -0 was given, as the default is a line break.
  if (options.recordEnd == '\0' && options.mode != AnalyzeMode::kCheck &&
      options.mode != AnalyzeMode::kFix) {
    return AnalyzeCommand::kUsageError;
  }
  return options.paths.empty() ? AnalyzeCommand::kUsageError : AnalyzeCommand::kRun;
}
