#include "analysis/report_output.h"

#include <cstdarg>

#include "analysis/mp3_analysis.h"
#include "core/string.h"
#include "core/text_format.h"
#include "core/text_functions.h"
#include "files/streams.h"

namespace {

// Most lines are short: they are formatted on a small buffer first, and only a text that does
// not fit it is formatted again in the full working buffer.
constexpr int32_t kShortLineChars = 512;

int32_t CountBeforeNul(const char16_t* text, int32_t limit) {
  int32_t count = 0;
  while (count < limit && text[count] != 0) ++count;
  return count;
}

}  // namespace

int32_t WriteTargetDetails(const String& path, OutputStream& sink, int32_t readAheadThreads) {
  WriteTextW(sink, u"\r\nTARGET DETAILS\r\n");
  Mp3Analysis analysis;
  analysis.readAheadThreads = readAheadThreads;
  analysis.analyzeFile(path, sink, 0);
  return analysis.readResult;
}
bool WriteFormatW(OutputStream& stream, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  const bool done = VWriteFormatW(stream, format, args);
  va_end(args);
  return done;
}

bool VWriteFormatW(OutputStream& stream, const char16_t* format, va_list args) {
  va_list again;
  va_copy(again, args);
  char16_t line[kShortLineChars];
  int32_t written = VFormatToW(line, kShortLineChars, format, args);
  bool done;
  if (written >= 0) {
    done = WriteTextW(stream, line, CountBeforeNul(line, written));
  } else {
    String text;
    text.AppendVFormatW(format, again);  // the full working buffer, cut at its end
    done = WriteTextW(stream, text.TextW(), text.CountW());
  }
  va_end(again);
  return done;
}

bool WriteTextW(OutputStream& stream, const char16_t* text, int32_t count) {
  if (count < 0) count = TextLengthW(text);
  return stream.write(text, count * 2);
}

String StoredTextW(const void* bytes, int32_t max, bool trimBlanks) {
  String field;
  field.AssignBoundedA(static_cast<const char*>(bytes), max);
  if (trimBlanks) {
    field.TrimLeftA();
    field.TrimRightA();
  }
  String text;
  FromCodePage(field.TextA(), field.length, text, kAnsiCodePage);
  return text;
}
