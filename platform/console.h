// The console: standard handles, terminal and plain writes, the terminal's width, console
// input events and the key-reading mode of the terminal. A console write that meets a closed
// output (EPIPE) raises the stop request (platform/stop_request.h).
#pragma once

#include <cstdint>

#include "platform/stop_request.h"

namespace platform {

// An opaque console or file handle.
using ConsoleHandle = int32_t;
// Passed to a writer or reader for "standard output / standard input, fetched anew".
constexpr ConsoleHandle kDefaultHandle = -1;

ConsoleHandle StdOutputHandle();
ConsoleHandle StdInputHandle();

// True when the handle is a terminal.
bool IsConsole(ConsoleHandle handle);
// True when the input handle is a terminal that this process may read keys from now: it is in
// the terminal's foreground (so that reading does not stop it), and for standard input,
// standard output is the same terminal.
bool IsKeyboard(ConsoleHandle input);
// The terminal's width in columns; 0 when the handle is no terminal or has no known width.
int32_t ConsoleWidth(ConsoleHandle handle);
// The console's 8-bit write: the bytes go to the terminal as they are. Fails (false, nothing
// written) when the handle is no terminal.
bool ConsoleWriteA(ConsoleHandle handle, const char* text, int32_t bytes);
// The console's 16-bit write: the UTF-16 text goes to the terminal as UTF-8, a lone surrogate
// as "?". Fails (false, nothing written) when the handle is no terminal.
bool ConsoleWriteW(ConsoleHandle handle, const char16_t* text, int32_t count);
// Writes bytes to the handle as a file; false when not everything was written.
bool FileWrite(ConsoleHandle handle, const void* bytes, int32_t count);

// ---- Console input events ----

enum class ConsoleEventKind : uint8_t { kKey, kMouse, kWindow };

// Control-key state bits of a key event.
constexpr uint32_t kRightAltPressed = 0x1;
constexpr uint32_t kLeftAltPressed = 0x2;
constexpr uint32_t kRightCtrlPressed = 0x4;
constexpr uint32_t kLeftCtrlPressed = 0x8;
constexpr uint32_t kShiftPressed = 0x10;
constexpr uint32_t kEnhancedKey = 0x100;

// Virtual-key codes the key readers and the terminal decoder use.
constexpr uint16_t kVkBack = 0x08;
constexpr uint16_t kVkTab = 0x09;
constexpr uint16_t kVkReturn = 0x0D;
constexpr uint16_t kVkShift = 0x10;
constexpr uint16_t kVkControl = 0x11;
constexpr uint16_t kVkMenu = 0x12;  // Alt
constexpr uint16_t kVkEscape = 0x1B;
constexpr uint16_t kVkSpace = 0x20;
constexpr uint16_t kVkPrior = 0x21;
constexpr uint16_t kVkNext = 0x22;
constexpr uint16_t kVkEnd = 0x23;
constexpr uint16_t kVkHome = 0x24;
constexpr uint16_t kVkLeft = 0x25;
constexpr uint16_t kVkUp = 0x26;
constexpr uint16_t kVkRight = 0x27;
constexpr uint16_t kVkDown = 0x28;
constexpr uint16_t kVkInsert = 0x2D;
constexpr uint16_t kVkDelete = 0x2E;
constexpr uint16_t kVkNumpad0 = 0x60;
constexpr uint16_t kVkNumpad9 = 0x69;
constexpr uint16_t kVkF1 = 0x70;

struct ConsoleInputEvent {
  ConsoleEventKind kind = ConsoleEventKind::kKey;
  bool keyDown = true;
  uint16_t virtualKey = 0;
  char16_t character = 0;  // 0 for a key without a character
  uint32_t controlState = 0;
};

// Where key events come from; tests feed made-up events through their own source.
class ConsoleInputSource {
 public:
  virtual ~ConsoleInputSource() = default;
  // The number of events waiting, or -1 when the input is no console.
  virtual int32_t PendingEvents() = 0;
  // Takes the next event, waiting for one; false when reading fails (or a stop was
  // requested while waiting).
  virtual bool ReadEvent(ConsoleInputEvent& event) = 0;
};

// The event source of an input handle. Input that is no keyboard (IsKeyboard) gives a
// source whose query fails. Events already decoded stay queued between calls.
ConsoleInputSource& ConsoleInput(ConsoleHandle input);

// The source of input that is no console or terminal: its event query fails.
class NoConsoleInput : public ConsoleInputSource {
 public:
  int32_t PendingEvents() override { return -1; }
  bool ReadEvent(ConsoleInputEvent&) override { return false; }
};

// Puts a terminal input into non-canonical, no-echo mode for the object's life (nested uses
// share the outer mode). Does nothing for input that is no keyboard (IsKeyboard). The mode is
// also restored by RestoreConsoleMode, at exit, on signals that end or stop the process.
class ConsoleKeyMode {
 public:
  explicit ConsoleKeyMode(ConsoleHandle input);
  ~ConsoleKeyMode();
  ConsoleKeyMode(const ConsoleKeyMode&) = delete;
  ConsoleKeyMode& operator=(const ConsoleKeyMode&) = delete;

 private:
  bool active_;
};

// Puts the terminal back into the mode it had before keys were read; safe to call at any
// time, also from a fatal exit or a signal handler.
void RestoreConsoleMode();
// Puts the terminal back into key mode after RestoreConsoleMode while keys are still being
// read, when this process is in the terminal's foreground; safe in a signal handler.
void ResumeConsoleMode();

// Reads one byte from input that is no terminal, waiting for it; -1 at the end of input, on
// failure or when a stop was requested while waiting.
int32_t ReadInputByte(ConsoleHandle input);

}  // namespace platform
