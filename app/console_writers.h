// Console writers, key readers and the console's fatal-message hooks.
//
// Writers go to the given handle, or to standard output when none is given. A terminal gets
// the text directly (16-bit text as UTF-8); any other output (a file, a pipe) gets the same
// bytes as a plain write, 16-bit text converted to the ANSI code page with "?" for what it
// cannot show. A failed write is ignored. Formatted output is cut at 4095 characters.
#pragma once

#include <cstdint>
#include <vector>

#include "core/string.h"

#include "app/key_input.h"
#include "platform/console.h"

// Formatted console messages are built in a buffer of this many characters.
constexpr int32_t kConsoleFormatBuffer = 4096;

void WriteA(const char* text, platform::ConsoleHandle out = platform::kDefaultHandle);
// WriteA of each text to standard output; the list ends with nullptr.
void WriteListA(const char* first, ...);
void PrintA(const char* format, ...);

// Writes count code units; a count of 0 or less writes nothing.
void WriteCountW(const char16_t* text, int32_t count,
                 platform::ConsoleHandle out = platform::kDefaultHandle);
void WriteW(const char16_t* text, platform::ConsoleHandle out = platform::kDefaultHandle);
// The text, then "\r\n".
void WriteLineW(const char16_t* text, platform::ConsoleHandle out = platform::kDefaultHandle);
// WriteW of each text to standard output; the list ends with nullptr.
void WriteListW(const char16_t* first, ...);
void PrintW(const char16_t* format, ...);

// The standard-output writes of one thread, kept to be written later in the order they were
// made: a file converted by a worker thread prints its block of lines only when every file
// before it has printed.
class ConsoleRecording {
 public:
  // Writes what was recorded to standard output.
  void Replay() const;
  bool IsEmpty() const { return pieces_.empty(); }

 private:
  friend void RecordWrite(ConsoleRecording&, const void*, int32_t, bool);
  struct Piece {
    bool wide;    // 16-bit text
    String text;  // the characters written
  };
  std::vector<Piece> pieces_;
};

// While one lives, this thread's writes to standard output go to the recording instead.
class ConsoleCapture {
 public:
  explicit ConsoleCapture(ConsoleRecording& recording);
  ~ConsoleCapture();
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

 private:
  ConsoleRecording* previous_;
};

// Word-wrapped at the terminal's width minus 2 with "\r\n"; output that is no terminal gets
// the text unwrapped.
void WriteWrappedA(const char* text, platform::ConsoleHandle out = platform::kDefaultHandle);
void WriteWrappedW(const char16_t* text, platform::ConsoleHandle out = platform::kDefaultHandle);
void PrintWrappedA(const char* format, ...);

// The next key press as a key code (see app/key_input.h), or 0 at once when none is waiting
// or the input is no terminal. A stop request (SIGINT, SIGTERM) gives Escape.
// The terminal is in key mode only during the call; a caller that polls in a loop can hold a
// ConsoleKeyMode on the input meanwhile, so that keys typed between two calls are not echoed.
uint32_t ReadKey(platform::ConsoleHandle in = platform::kDefaultHandle);
// Waits for a key press and returns its key code, never 0. Input that is no terminal gives
// one byte of it, or Escape at its end; a stop request (SIGINT, SIGTERM) gives Escape.
uint32_t WaitKey(platform::ConsoleHandle in = platform::kDefaultHandle);

// The fatal-message hooks, installed at start-up: an empty line, the message wrapped, and a
// line end unless the message ends with one. They put the terminal back into its own mode.
void ConsoleFatalHookA(const char* message);
void ConsoleFatalHookW(const char16_t* message);
