// korven-analyze FILE...: the target report of each MP3 file, as korven /ao prints it after an
// encode, on standard output as UTF-8.
#include <cstdio>
#include <cstring>

#include "analysis/target_details.h"
#include "files/file_error.h"
#include "files/memory_stream.h"
#include "files/path_text.h"
#include "platform/console.h"

namespace {

constexpr char kUsage[] = "usage: korven-analyze FILE...\n";

// The report's UTF-16 text as UTF-8 (the ANSI code page), "?" for what it cannot show.
void WriteReport(const MemoryStream& report) {
  String bytes;
  const String& text = report.buffer();
  if (ToCodePage(text.TextW(), text.CountW(), bytes, kAnsiCodePage, "?", /*noBestFit=*/false)) {
    FileWrite(StdOutputHandle(), bytes.TextA(), bytes.length);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    MemoryStream report;
    const int32_t result = WriteTargetDetails(PathFromUtf8(argv[i]), report);
    WriteReport(report);
    if (result == FileError::kSuccess) continue;
    status = 1;
    // A missing file is named in the report; any other read failure is told here.
    if (result != FileError::kNotFound) {
      std::fprintf(stderr, "korven-analyze: %s: %s\n", argv[i], FileError::Message(result));
    }
  }
  return status;
}
