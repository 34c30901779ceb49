// The whole analysis of an MP3 file, from its bytes to the report, the JSON record and the
// --check line, read through a window of a size the input chooses, so that the window's
// refilling is fuzzed too.
#include <cstddef>
#include <cstdint>

#include "analysis/audit.h"
#include "analysis/file_window.h"
#include "analysis/mp3_analysis.h"
#include "files/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto* bytes = reinterpret_cast<const char*>(data);
  FileWindow window(size > 0 ? 16 + data[0] * 8 : 16);
  window.openMemory(bytes, static_cast<int64_t>(size));
  Mp3Analysis analysis;
  analysis.checkIntegrity = true;
  if (!analysis.scanWindow(window)) __builtin_trap();  // bytes in memory always scan
  MemoryStream report;
  analysis.writeReport(report);
  // The report is UTF-16: whole code units only.
  if (report.size() % 2 != 0) __builtin_trap();
  if (JsonRecord("fuzz.mp3", analysis).empty()) __builtin_trap();
  CheckLine("fuzz.mp3", analysis);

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
