#include <io.h>
#include <windows.h>

#include "platform/console.h"

namespace platform {

namespace {

// Handles are C runtime descriptors, as on Linux: 0 input, 1 output, 2 error are the standard
// handles; a negative one is the default standard handle.
HANDLE Native(ConsoleHandle handle, DWORD standard) {
  switch (handle) {
    case 0:
      return GetStdHandle(STD_INPUT_HANDLE);
    case 1:
      return GetStdHandle(STD_OUTPUT_HANDLE);
    case 2:
      return GetStdHandle(STD_ERROR_HANDLE);
    default:
      return handle < 0 ? GetStdHandle(standard) : reinterpret_cast<HANDLE>(_get_osfhandle(handle));
  }
}

bool IsConsoleHandle(HANDLE handle) {
  DWORD mode;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// A closed output (the reader of a pipe went away) asks the program to stop.
void NoteFailedWrite() {
  const DWORD error = GetLastError();
  if (error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA) RequestStop();
}

bool WriteAll(HANDLE handle, const char* bytes, int32_t count) {
  while (count > 0) {
    DWORD written = 0;
    if (!WriteFile(handle, bytes, static_cast<DWORD>(count), &written, nullptr)) {
      NoteFailedWrite();
      return false;
    }
    if (written == 0) return false;
    bytes += written;
    count -= static_cast<int32_t>(written);
  }
  return true;
}

// Writes count characters to the console through write (WriteConsoleA or WriteConsoleW), in
// as many calls as it takes; false when the handle is no console or a call fails.
template <typename Char, typename Write>
bool WriteConsoleAll(ConsoleHandle handle, const Char* text, int32_t count, Write write) {
  if (!IsConsole(handle)) return false;
  const HANDLE native = Native(handle, STD_OUTPUT_HANDLE);
  while (count > 0) {
    DWORD written = 0;
    if (!write(native, text, static_cast<DWORD>(count), &written, nullptr) || written == 0)
      return false;
    text += written;
    count -= static_cast<int32_t>(written);
  }
  return true;
}

ConsoleInputEvent EventOf(const INPUT_RECORD& record) {
  ConsoleInputEvent event;
  switch (record.EventType) {
    case KEY_EVENT:
      event.kind = ConsoleEventKind::kKey;
      event.keyDown = record.Event.KeyEvent.bKeyDown != 0;
      event.virtualKey = record.Event.KeyEvent.wVirtualKeyCode;
      event.character = static_cast<char16_t>(record.Event.KeyEvent.uChar.UnicodeChar);
      event.controlState = record.Event.KeyEvent.dwControlKeyState;
      // Windows gives Escape its character; Wine's console on a terminal gives none, which would
      // make it a virtual key that no longer stops the run.
      if (event.virtualKey == VK_ESCAPE && event.character == 0) event.character = u'\x1B';
      break;
    case MOUSE_EVENT:
      event.kind = ConsoleEventKind::kMouse;
      break;
    default:  // window size, focus and menu events
      event.kind = ConsoleEventKind::kWindow;
      break;
  }
  return event;
}

// The console's input records.
class ConsoleRecords : public ConsoleInputSource {
 public:
  void Bind(HANDLE handle) { handle_ = handle; }

  int32_t PendingEvents() override {
    DWORD count = 0;
    if (!GetNumberOfConsoleInputEvents(handle_, &count)) return -1;
    return static_cast<int32_t>(count);
  }

  bool ReadEvent(ConsoleInputEvent& event) override {
    for (;;) {
      if (StopRequested()) return false;
      const DWORD waited = WaitForSingleObject(handle_, 50);
      if (waited == WAIT_TIMEOUT) continue;
      if (waited != WAIT_OBJECT_0) return false;
      INPUT_RECORD record;
      DWORD read = 0;
      if (!ReadConsoleInputW(handle_, &record, 1, &read)) return false;
      if (read == 1) {
        event = EventOf(record);
        return true;
      }
    }
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace

ConsoleHandle StdOutputHandle() {
  return 1;
}
ConsoleHandle StdInputHandle() {
  return 0;
}

bool IsConsole(ConsoleHandle handle) {
  return handle >= 0 && IsConsoleHandle(Native(handle, STD_OUTPUT_HANDLE));
}

bool IsKeyboard(ConsoleHandle input) {
  return IsConsoleHandle(Native(input, STD_INPUT_HANDLE));
}

int32_t ConsoleWidth(ConsoleHandle handle) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (handle < 0 || !GetConsoleScreenBufferInfo(Native(handle, STD_OUTPUT_HANDLE), &info)) return 0;
  return info.dwSize.X;
}

bool ConsoleWriteA(ConsoleHandle handle, const char* text, int32_t bytes) {
  return WriteConsoleAll(handle, text, bytes, WriteConsoleA);
}

bool ConsoleWriteW(ConsoleHandle handle, const char16_t* text, int32_t count) {
  return WriteConsoleAll(handle, reinterpret_cast<const wchar_t*>(text), count, WriteConsoleW);
}

bool FileWrite(ConsoleHandle handle, const void* bytes, int32_t count) {
  if (handle < 0) return false;
  const HANDLE native = Native(handle, STD_OUTPUT_HANDLE);
  if (native == nullptr || native == INVALID_HANDLE_VALUE) return false;
  return WriteAll(native, static_cast<const char*>(bytes), count);
}

ConsoleInputSource& ConsoleInput(ConsoleHandle input) {
  static ConsoleRecords console;
  static NoConsoleInput none;
  const HANDLE native = Native(input, STD_INPUT_HANDLE);
  if (!IsConsoleHandle(native)) return none;
  console.Bind(native);
  return console;
}

// Console input records come whatever the console's mode, so key reading needs no mode of its
// own; Ctrl+C stays with the control handler.
ConsoleKeyMode::ConsoleKeyMode(ConsoleHandle) : active_(false) {}
ConsoleKeyMode::~ConsoleKeyMode() = default;

void RestoreConsoleMode() {}
void ResumeConsoleMode() {}

int32_t ReadInputByte(ConsoleHandle input) {
  const HANDLE native = Native(input, STD_INPUT_HANDLE);
  bool pipe = GetFileType(native) == FILE_TYPE_PIPE;
  for (;;) {
    if (StopRequested()) return -1;
    if (pipe) {
      // Waits in short steps, so that a stop request is seen while nothing arrives. A pipe that
      // cannot be peeked at (Wine's view of a Unix pipe) is read as it is, a byte blocking.
      DWORD available = 0;
      if (!PeekNamedPipe(native, nullptr, 0, nullptr, &available, nullptr)) {
        pipe = false;
        continue;
      }
      if (available == 0) {
        Sleep(50);
        continue;
      }
    }
    unsigned char value;
    DWORD got = 0;
    if (!ReadFile(native, &value, 1, &got, nullptr) || got != 1) return -1;
    return value;
  }
}

}  // namespace platform
