// The formatting operations of String. Text is formatted into a working buffer of
// kFormatBufferChars characters and then appended up to its terminator, so a result is cut
// at kFormatBufferChars - 1 characters.
#include <cstdarg>

#include "core/string.h"
#include "core/text_format.h"

int32_t String::AppendVFormatA(const char* format, va_list args) {
  char buffer[kFormatBufferChars];
  VFormatToA(buffer, kFormatBufferChars, format, args);
  int32_t before = length;
  AppendA(buffer);
  return length - before;
}

int32_t String::AppendVFormatW(const char16_t* format, va_list args) {
  char16_t buffer[kFormatBufferChars];
  VFormatToW(buffer, kFormatBufferChars, format, args);
  int32_t before = CountW();
  AppendW(buffer);
  return CountW() - before;
}

String String::FormatA(const char* format, ...) {
  String text;
  va_list args;
  va_start(args, format);
  text.AppendVFormatA(format, args);
  va_end(args);
  return text;
}

String String::FormatW(const char16_t* format, ...) {
  String text;
  va_list args;
  va_start(args, format);
  text.AppendVFormatW(format, args);
  va_end(args);
  return text;
}

int32_t String::AssignFormatA(const char* format, ...) {
  char buffer[kFormatBufferChars];
  va_list args;
  va_start(args, format);
  VFormatToA(buffer, kFormatBufferChars, format, args);
  va_end(args);
  AssignA(buffer);  // formatted first, so the arguments may point into this string
  return length;
}

int32_t String::AppendFormatA(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int32_t appended = AppendVFormatA(format, args);
  va_end(args);
  return appended;
}

int32_t String::AppendFormatW(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  int32_t appended = AppendVFormatW(format, args);
  va_end(args);
  return appended;
}
