#include "files/path_text.h"

String PathWFromA(const char* path) {
  String wide;
  if (path == nullptr) return wide;
  if (path[0] == '|')
    FromCodePage(path + 1, kToTerminator, wide, kCodePageUtf8);
  else
    FromCodePage(path, kToTerminator, wide, kAnsiCodePage);
  return wide;
}

String PathAFromW(const String& path) {
  String narrow;
  if (path.IsAsciiW()) {
    narrow.NarrowFromW(path);
    return narrow;
  }
  String utf8 = PathUtf8(path);
  narrow.AssignA("|");
  narrow.AppendA(utf8);
  return narrow;
}

String PathUtf8(const String& path) {
  String utf8;
  ToCodePage(path.TextW(), path.CountW(), utf8, kCodePageUtf8, nullptr, false);
  return utf8;
}

String PathFromUtf8(const char* path, int32_t bytes) {
  String wide;
  FromCodePage(path, bytes, wide, kCodePageUtf8);
  return wide;
}
