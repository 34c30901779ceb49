/*
 * Prints the heading, then lets a fresh analysis write its report to the same sink.
 */
#include "analysis/target_details.h"

#include "analysis/mp3_analysis.h"
#include "analysis/write_format.h"

int32_t WriteTargetDetails(const String& path, OutputStream& sink) {
  WriteTextW(sink, u"\r\nTARGET DETAILS\r\n");
  Mp3Analysis analysis;
  analysis.analyzeFile(path, sink, 0);
  return analysis.readResult;
}
