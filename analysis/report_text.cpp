/*
 * Cuts the field at its bound and trims it while still 8-bit, then converts it to UTF-16.
 */
#include "analysis/report_text.h"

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
