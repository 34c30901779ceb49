/*
 * Writes text to a terminal, a file or a pipe, and reads keys. The plain writers end in WriteA or
 * WriteCountW, which check the thread's recording, then try the terminal, then fall back to a file
 * write. ConsoleCapture switches that thread-local recording on and off, and Replay sends the kept
 * pieces through the same two functions. A static object hands the fatal hooks to the core at
 * start-up.
 */
#include "app/console_writers.h"

#include <cstdarg>
#include <cstring>

#include "core/fatal.h"
#include "core/string.h"
#include "core/text_format.h"

namespace {

platform::ConsoleHandle Out(platform::ConsoleHandle out) {
  return out == platform::kDefaultHandle ? platform::StdOutputHandle() : out;
}

platform::ConsoleHandle In(platform::ConsoleHandle in) {
  return in == platform::kDefaultHandle ? platform::StdInputHandle() : in;
}

int32_t LengthW(const char16_t* text) {
  int32_t count = 0;
  if (text != nullptr) {
    while (text[count] != 0) ++count;
  }
  return count;
}

// The text in the ANSI code page with "?" for what it lacks, written as a file; a failed
// conversion writes nothing.
void FileWriteW(platform::ConsoleHandle out, const char16_t* text, int32_t count) {
  String bytes;
  if (ToCodePage(text, count, bytes, kAnsiCodePage, "?", /*noBestFit=*/false)) {
    platform::FileWrite(out, bytes.TextA(), bytes.length);
  }
}

// The recording of this thread's standard-output writes, or null.
thread_local ConsoleRecording* recording = nullptr;

bool EndsWithLineBreak(const char* text, size_t length) {
  return length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n');
}

// Start-up: the console shows fatal messages. (The signal handlers are the entry's to install:
// a static initialiser would install them in every program that links this code.)
struct ConsoleStartup {
  ConsoleStartup() {
    SetFatalHookA(ConsoleFatalHookA);
    SetFatalHookW(ConsoleFatalHookW);
  }
};
const ConsoleStartup startup;

}  // namespace

void RecordWrite(ConsoleRecording& to, const void* text, int32_t bytes, bool wide) {
  // A new piece starts only when the width changes: two narrow writes and then a wide one give two
  // pieces. This keeps the order of mixed writes and leaves conversion to the replay.
  if (to.pieces_.empty() || to.pieces_.back().wide != wide) to.pieces_.push_back({wide, String()});
  // Both widths are appended as raw bytes, so a wide caller passes twice its count of code units.
  to.pieces_.back().text.AppendA(static_cast<const char*>(text), bytes);
}

// The capture into this same recording must have ended, or the writers would append to pieces_
// while the loop walks it. A capture into another recording on this thread receives the replayed
// text.
void ConsoleRecording::Replay() const {
  for (const Piece& piece : pieces_) {
    if (piece.wide) {
      WriteCountW(piece.text.TextW(), piece.text.CountW());
    } else {
      // WriteA stops at the first zero, which loses nothing here, because it also measured the
      // narrow text with strlen when recording it.
      WriteA(piece.text.TextA());
    }
  }
}

// The pointer in force before is saved, so captures can nest if they end in reverse order, on the
// thread that began them. The parameter is not called recording here, since that would hide the
// thread's pointer.
ConsoleCapture::ConsoleCapture(ConsoleRecording& to) : previous_(recording) {
  recording = &to;
}

ConsoleCapture::~ConsoleCapture() {
  recording = previous_;
}

void WriteA(const char* text, platform::ConsoleHandle out) {
  if (text == nullptr || *text == 0) return;
  const int32_t bytes = static_cast<int32_t>(std::strlen(text));
  // Only the default handle is recorded; an explicit handle is written at once, even if it is
  // standard output. The test must precede Out, which replaces the default handle with the real
  // one.
  if (recording != nullptr && out == platform::kDefaultHandle) {
    RecordWrite(*recording, text, bytes, /*wide=*/false);
    return;
  }
  out = Out(out);
  if (!platform::ConsoleWriteA(out, text, bytes)) platform::FileWrite(out, text, bytes);
}

void WriteListA(const char* first, ...) {
  va_list args;
  va_start(args, first);
  // The first null ends the list, so a null text in the middle drops everything after it.
  for (const char* text = first; text != nullptr; text = va_arg(args, const char*)) WriteA(text);
  va_end(args);
}

void PrintA(const char* format, ...) {
  char buffer[kConsoleFormatBuffer];
  va_list args;
  va_start(args, format);
  VFormatToA(buffer, kConsoleFormatBuffer, format, args);  // cut at 4095 when longer
  va_end(args);
  WriteA(buffer);
}

void WriteCountW(const char16_t* text, int32_t count, platform::ConsoleHandle out) {
  if (text == nullptr || count <= 0) return;
  if (recording != nullptr && out == platform::kDefaultHandle) {
    RecordWrite(*recording, text, count * 2, /*wide=*/true);
    return;
  }
  out = Out(out);
  if (!platform::ConsoleWriteW(out, text, count)) FileWriteW(out, text, count);
}

void WriteW(const char16_t* text, platform::ConsoleHandle out) {
  WriteCountW(text, LengthW(text), out);
}

void WriteLineW(const char16_t* text, platform::ConsoleHandle out) {
  WriteW(text, out);
  WriteW(u"\r\n", out);
}

void WriteListW(const char16_t* first, ...) {
  va_list args;
  va_start(args, first);
  for (const char16_t* text = first; text != nullptr; text = va_arg(args, const char16_t*)) {
    WriteCountW(text, LengthW(text));
  }
  va_end(args);
}

void PrintW(const char16_t* format, ...) {
  char16_t buffer[kConsoleFormatBuffer];
  va_list args;
  va_start(args, format);
  VFormatToW(buffer, kConsoleFormatBuffer, format, args);  // cut at 4095 when longer
  va_end(args);
  WriteW(buffer);
}

void WriteWrappedA(const char* text, platform::ConsoleHandle out) {
  if (text == nullptr || *text == 0) return;
  out = Out(out);
  const int32_t bytes = static_cast<int32_t>(std::strlen(text));
  if (platform::IsConsole(out)) {
    String wrapped(text, bytes);
    // An 80-column terminal wraps at 78. A copy is wrapped, so the fallback below still has the
    // text without added breaks.
    wrapped.WordWrapA(platform::ConsoleWidth(out) - 2, "\r\n");
    if (platform::ConsoleWriteA(out, wrapped.TextA(), wrapped.length)) return;
  }
  platform::FileWrite(out, text, bytes);
}

void WriteWrappedW(const char16_t* text, platform::ConsoleHandle out) {
  const int32_t count = LengthW(text);
  if (count == 0) return;
  out = Out(out);
  if (platform::IsConsole(out)) {
    String wrapped(text, count);
    wrapped.WordWrapW(platform::ConsoleWidth(out) - 2, u"\r\n");
    if (platform::ConsoleWriteW(out, wrapped.TextW(), wrapped.CountW())) return;
  }
  FileWriteW(out, text, count);
}

void PrintWrappedA(const char* format, ...) {
  char buffer[kConsoleFormatBuffer];
  va_list args;
  va_start(args, format);
  VFormatToA(buffer, kConsoleFormatBuffer, format, args);  // cut at 4095 when longer
  va_end(args);
  WriteWrappedA(buffer);
}

uint32_t ReadKey(platform::ConsoleHandle in) {
  // Checked before the input is looked at, so a stop request gives Escape even when the input is
  // no terminal.
  if (platform::StopRequested()) return kKeyEscape;
  in = In(in);
  platform::ConsoleKeyMode mode(in);
  return ReadKeyFrom(platform::ConsoleInput(in));
}

uint32_t WaitKey(platform::ConsoleHandle in) {
  in = In(in);
  if (!platform::IsKeyboard(in)) {
    const int32_t byte = platform::ReadInputByte(in);
    // A zero byte counts as the end of input, which keeps the promise that 0 is never returned.
    return byte > 0 ? static_cast<uint32_t>(byte) : kKeyEscape;
  }
  platform::ConsoleKeyMode mode(in);
  return WaitKeyFrom(platform::ConsoleInput(in));
}

void ConsoleFatalHookA(const char* message) {
  // A fatal exit does not unwind the stack, so a living ConsoleKeyMode would not restore the
  // terminal itself.
  platform::RestoreConsoleMode();
  WriteA("\r\n");
  WriteWrappedA(message);
  const size_t length = message != nullptr ? std::strlen(message) : 0;
  // "done\r\n" gets no second line end, and an empty or null message leaves just the opening one.
  if (length > 0 && !EndsWithLineBreak(message, length)) WriteA("\r\n");
}

void ConsoleFatalHookW(const char16_t* message) {
  platform::RestoreConsoleMode();
  WriteCountW(u"\r\n", 2);
  WriteWrappedW(message);
  const int32_t count = LengthW(message);
  if (count > 0 && message[count - 1] != u'\r' && message[count - 1] != u'\n') {
    WriteCountW(u"\r\n", 2);
  }
}
