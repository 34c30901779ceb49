// The whole analysis of an MP3 file, from its bytes to the report text.
#include <cstddef>
#include <cstdint>

#include "analysis/mp3_analysis.h"
#include "files/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryStream report;
  Mp3Analysis analysis;
  analysis.analyzeBytes(String(u"fuzz.mp3"), reinterpret_cast<const char*>(data),
                        static_cast<int32_t>(size), report, 0);
  // The report is UTF-16: whole code units only.
  if (report.size() % 2 != 0) __builtin_trap();
  return 0;
}
