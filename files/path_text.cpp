#include "files/path_text.h"

#include "platform/text_conv.h"

// Paths are the system's bytes: an 8-bit path in the ANSI code page (UTF-8 here) is read with
// the file-name rule too, so a byte that is not UTF-8 still names its file.
String PathWFromA(const char* path) {
  String wide;
  if (path == nullptr) return wide;
  FromCodePage(path[0] == '|' ? path + 1 : path, kToTerminator, wide, platform::kFileNameCodePage);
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
  ToCodePage(path.TextW(), path.CountW(), utf8, platform::kFileNameCodePage, nullptr, false);
  return utf8;
}

String PathFromUtf8(const char* path, int32_t bytes) {
  String wide;
  FromCodePage(path, bytes, wide, platform::kFileNameCodePage);
  return wide;
}
