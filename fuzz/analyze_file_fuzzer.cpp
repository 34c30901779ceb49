// The whole analysis of an MP3 file, from its bytes to the report, the JSON record and the
// --check line, read through a window of a size the input chooses, so that the window's
// refilling is fuzzed too.
#include <cstddef>
#include <cstdint>

#include "analysis/audit.h"
#include "analysis/file_window.h"
#include "analysis/mp3_analysis.h"
#include "analysis/mp3_repair.h"
#include "files/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto* bytes = reinterpret_cast<const char*>(data);
  FileWindow window(size > 0 ? 16 + data[0] * 8 : 16);
  window.openMemory(bytes, static_cast<int64_t>(size));
  Mp3Analysis analysis;
  if (!analysis.scanWindow(window)) __builtin_trap();  // bytes in memory always scan
  MemoryStream report;
  analysis.writeReport(report);
  // The report is UTF-16: whole code units only.
  if (report.size() % 2 != 0) __builtin_trap();
  // The audit, and the repair it plans, through a window of the same size.
  FileWindow auditWindow(size > 0 ? 16 + data[0] * 8 : 16);
  auditWindow.openMemory(bytes, static_cast<int64_t>(size));
  Mp3Audit audit;
  if (!audit.auditWindow(auditWindow)) __builtin_trap();
  if (JsonRecord("fuzz.mp3", analysis, audit).empty()) __builtin_trap();
  CheckRecords("fuzz.mp3", audit, '\n');
  const RepairPlan plan = PlanRepair(audit, auditWindow);
  for (const FileBlock& piece : plan.pieces) {
    if (piece.offset < 0 || piece.size < 0 || piece.offset + piece.size > static_cast<int64_t>(size)) {
      __builtin_trap();
    }
  }
  // The audit through the whole bytes finds the same.
  FileWindow wholeWindow;
  wholeWindow.openMemory(bytes, static_cast<int64_t>(size));
  Mp3Audit wholeAudit;
  if (!wholeAudit.auditWindow(wholeWindow) ||
      CheckRecords("f", wholeAudit, '\n') != CheckRecords("f", audit, '\n')) {
    __builtin_trap();
  }

  // The size of the window must not change what the analysis finds.
  Mp3Analysis whole;
  if (!whole.scanBytes(bytes, static_cast<int64_t>(size))) __builtin_trap();
  MemoryStream wholeReport;
  whole.writeReport(wholeReport);
  if (wholeReport.buffer().length != report.buffer().length ||
      __builtin_memcmp(wholeReport.buffer().data, report.buffer().data,
                       static_cast<size_t>(report.buffer().length)) != 0) {
    __builtin_trap();
  }
  return 0;
}
