// The audit of analysed files beyond the report: the integrity checks as problems, the one-line
// summary of --check, and the JSON Lines record of --json.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Mp3Analysis;

// A failed integrity check: its kind ("xing_frames", ...), the offset it is about, its text.
struct AuditProblem {
  const char* kind;
  int64_t offset;
  std::string text;
};

// The integrity checks the analysis made (checkIntegrity set) that failed.
std::vector<AuditProblem> IntegrityProblems(const Mp3Analysis& analysis);

// The --check line of an analysed file: the path, ": ", then each kind of problem with its
// count and first offset, "; " between them; empty for a clean file.
std::string CheckLine(const std::string& path, const Mp3Analysis& analysis);

// The text of a path for the console and JSON: UTF-8, bytes that are not UTF-8 shown as U+FFFD.
std::string DisplayPath(const std::string& pathBytes);
// The path with every byte that is not part of valid UTF-8, every control byte and "%" written
// as %XX (two upper-case hex digits): text that gives back the exact bytes.
std::string EscapedPath(const std::string& pathBytes);
// The bytes an EscapedPath text stands for.
std::string UnescapedPath(const std::string& text);
// True when the bytes are valid UTF-8.
bool IsUtf8(const std::string& bytes);

// One JSON object (no line break) with every fact of the analysis of the file at pathBytes.
std::string JsonRecord(const std::string& pathBytes, const Mp3Analysis& analysis);
// The JSON object of a file that could not be read: its path and the error text.
std::string JsonError(const std::string& pathBytes, const std::string& error);
