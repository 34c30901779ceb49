// One input of the JSON record's fuzz target, shared with the unit test that replays its kept
// findings: the first byte gives the length of a path, the bytes after it are the path, and
// the rest is the file's content. Every record written for them must be valid UTF-8 JSON that
// parses back and gives back the path's exact bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#define JSON_NOEXCEPTION
#include <nlohmann/json.hpp>

#include "analysis/audit.h"
#include "analysis/file_window.h"
#include "analysis/mp3_analysis.h"

namespace parser_inputs {

// True when text is one JSON object in valid UTF-8 whose path fields give back pathBytes.
inline bool RecordHolds(const std::string& text, const std::string& pathBytes) {
  if (!IsUtf8(text) || text.find('\n') != std::string::npos) return false;
  const nlohmann::json record = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (record.is_discarded() || !record.is_object() || !record["path"].is_string()) return false;
  if (record.contains("path_escaped")) {
    return record["path_escaped"].is_string() &&
           UnescapedPath(record["path_escaped"].get<std::string>()) == pathBytes;
  }
  return record["path"].get<std::string>() == pathBytes;
}

inline bool JsonRecordHolds(const uint8_t* data, size_t size) {
  const size_t pathLength = size > 0 ? data[0] : 0;
  if (size < 1 + pathLength) return true;
  const std::string path(reinterpret_cast<const char*>(data) + 1, pathLength);
  const char* file = reinterpret_cast<const char*>(data) + 1 + pathLength;
  const int64_t fileSize = static_cast<int64_t>(size - 1 - pathLength);
  Mp3Analysis analysis;
  if (!analysis.scanBytes(file, fileSize)) return false;  // bytes in memory always scan
  FileWindow window;
  window.openMemory(file, fileSize);
  Mp3Audit audit;
  audit.readTagFrames = true;
  if (!audit.auditWindow(window)) return false;
  return RecordHolds(JsonRecord(path, analysis, audit), path) &&
         RecordHolds(JsonError(path, std::string(file, static_cast<size_t>(fileSize))), path);
}

}  // namespace parser_inputs
