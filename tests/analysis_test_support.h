// Test support for the analysis: the report and the problem lines of a scan as plain text.
#pragma once

#include <string>
#include <vector>

#include "analysis/mp3_analysis.h"
#include "tests/mp3_writer.h"
#include "tests/temp_dir.h"
#include "tests/text_helpers.h"

namespace analysis_test {

// A number as decimal text, for expected offsets and counts.
inline std::string Text(int64_t value) {
  return std::to_string(value);
}

// UTF-16 text as UTF-8.
inline std::string Utf8(const String& text) {
  String utf8;
  ToCodePage(text.TextW(), text.CountW(), utf8, kCodePageUtf8, "?", false);
  return Bytes(utf8);
}

// The report analyzeBytes writes for bytes (the File line shows name).
inline std::string Report(const std::string& bytes, bool* scanned = nullptr,
                          const char16_t* name = u"test.mp3") {
  MemoryStream sink;
  Mp3Analysis analysis;
  const bool result = analysis.analyzeBytes(String(name), bytes.data(),
                                            static_cast<int32_t>(bytes.size()), sink, 0);
  if (scanned != nullptr) *scanned = result;
  return Utf8(sink.buffer());
}

inline std::string Problems(const Mp3Analysis& analysis) {
  return Utf8(analysis.problems.buffer());
}

// Scans bytes with analysis; returns scanBytes' result.
inline bool Scan(Mp3Analysis& analysis, const std::string& bytes) {
  return analysis.scanBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
}

// A text split into its "\r\n"-ended lines, for line-by-line comparisons.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start) + "<no line end>");
  return lines;
}

}  // namespace analysis_test
