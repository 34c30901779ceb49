// One input of the analysis fuzz target, shared with the unit test that replays its kept
// findings: the report, the audit, its JSON record and --check records and the repair it
// plans, read through a window of a size the input chooses (so that the window's refilling is
// fuzzed too), and again through the whole bytes, which must find the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "analysis/audit.h"
#include "analysis/file_window.h"
#include "analysis/mp3_analysis.h"
#include "analysis/mp3_repair.h"
#include "files/memory_stream.h"

namespace parser_inputs {

// False when a property fails.
inline bool AnalyzeFileHolds(const uint8_t* data, size_t size) {
  const auto* bytes = reinterpret_cast<const char*>(data);
  FileWindow window(size > 0 ? 16 + data[0] * 8 : 16);
  window.openMemory(bytes, static_cast<int64_t>(size));
  Mp3Analysis analysis;
  if (!analysis.scanWindow(window)) return false;  // bytes in memory always scan
  MemoryStream report;
  analysis.writeReport(report);
  // The report is UTF-16: whole code units only.
  if (report.size() % 2 != 0) return false;
  // The audit, and the repair it plans, through a window of the same size.
  FileWindow auditWindow(size > 0 ? 16 + data[0] * 8 : 16);
  auditWindow.openMemory(bytes, static_cast<int64_t>(size));
  Mp3Audit audit;
  if (!audit.auditWindow(auditWindow)) return false;
  if (JsonRecord("fuzz.mp3", analysis, audit).empty()) return false;
  CheckRecords("fuzz.mp3", audit, '\n');
  const RepairPlan plan = PlanRepair(audit, auditWindow);
  for (const FileBlock& piece : plan.pieces) {
    if (piece.offset < 0 || piece.size < 0 || piece.offset + piece.size > static_cast<int64_t>(size)) {
      return false;
    }
  }
  // The audit through the whole bytes finds the same.
  FileWindow wholeWindow;
  wholeWindow.openMemory(bytes, static_cast<int64_t>(size));
  Mp3Audit wholeAudit;
  if (!wholeAudit.auditWindow(wholeWindow) ||
      CheckRecords("f", wholeAudit, '\n') != CheckRecords("f", audit, '\n')) {
    return false;
  }

  // The size of the window must not change what the analysis finds.
  Mp3Analysis whole;
  if (!whole.scanBytes(bytes, static_cast<int64_t>(size))) return false;
  MemoryStream wholeReport;
  whole.writeReport(wholeReport);
  return wholeReport.buffer().length == report.buffer().length &&
         std::memcmp(wholeReport.buffer().data, report.buffer().data,
                     static_cast<size_t>(report.buffer().length)) == 0;
}

}  // namespace parser_inputs
