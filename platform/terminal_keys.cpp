#include "platform/terminal_keys.h"

#include "platform/utf8.h"

namespace platform {

namespace {

constexpr uint8_t kEsc = 0x1B;

ConsoleInputEvent KeyEvent(uint16_t vk, char16_t ch, uint32_t state) {
  ConsoleInputEvent event;
  event.virtualKey = vk;
  event.character = ch;
  event.controlState = state;
  return event;
}

// Collects events up to the caller's capacity.
struct EventSink {
  ConsoleInputEvent* events;
  int32_t capacity;
  int32_t count = 0;
  void Add(const ConsoleInputEvent& event) {
    if (count < capacity) events[count++] = event;
  }
};

// The xterm modifier parameter is 1 + (1 shift, 2 alt, 4 ctrl).
uint32_t ModifierState(int32_t parameter) {
  const int32_t bits = parameter - 1;
  if (bits <= 0) return 0;
  uint32_t state = 0;
  if (bits & 1) state |= kShiftPressed;
  if (bits & 2) state |= kLeftAltPressed;
  if (bits & 4) state |= kLeftCtrlPressed;
  return state;
}

// The key of a CSI or SS3 sequence's final letter, or 0.
uint16_t LetterKey(uint8_t final) {
  switch (final) {
    case 'A':
      return kVkUp;
    case 'B':
      return kVkDown;
    case 'C':
      return kVkRight;
    case 'D':
      return kVkLeft;
    case 'H':
      return kVkHome;
    case 'F':
      return kVkEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return kVkF1 + (final - 'P');
    default:
      return 0;
  }
}

// The key of "ESC [ n ~", or 0.
uint16_t TildeKey(int32_t n) {
  switch (n) {
    case 1:
    case 7:
      return kVkHome;
    case 2:
      return kVkInsert;
    case 3:
      return kVkDelete;
    case 4:
    case 8:
      return kVkEnd;
    case 5:
      return kVkPrior;
    case 6:
      return kVkNext;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return kVkF1 + (n - 11);  // F1-F5
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return kVkF1 + 5 + (n - 17);  // F6-F10
    case 23:
    case 24:
      return kVkF1 + 10 + (n - 23);  // F11, F12
    default:
      return 0;
  }
}

class Decoder {
 public:
  Decoder(const uint8_t* bytes, int32_t count, EventSink& sink)
      : bytes_(bytes), count_(count), sink_(sink) {}

  void Run() {
    while (pos_ < count_) {
      if (bytes_[pos_] == kEsc) {
        Escape();
      } else {
        Key(0);
      }
    }
  }

 private:
  // ESC: the Escape key, a CSI or SS3 sequence, or Alt with the next key.
  void Escape() {
    ++pos_;
    if (pos_ >= count_ || bytes_[pos_] == kEsc) {
      sink_.Add(KeyEvent(kVkEscape, 27, 0));
    } else if (bytes_[pos_] == '[') {
      ++pos_;
      Csi();
    } else if (bytes_[pos_] == 'O' && pos_ + 1 < count_) {
      const uint16_t vk = LetterKey(bytes_[pos_ + 1]);
      pos_ += 2;
      if (vk != 0) sink_.Add(KeyEvent(vk, 0, 0));
    } else {
      Key(kLeftAltPressed);
    }
  }

  // "ESC [" parameters (digits and ';') and a final byte.
  void Csi() {
    if (pos_ < count_ && bytes_[pos_] == '[') {  // Linux console F1-F5: ESC [ [ A..E
      if (pos_ + 1 < count_) {
        const uint8_t letter = bytes_[pos_ + 1];
        if (letter >= 'A' && letter <= 'E') sink_.Add(KeyEvent(kVkF1 + (letter - 'A'), 0, 0));
        pos_ += 2;
      } else {
        pos_ = count_;
      }
      return;
    }
    int32_t parameters[2] = {0, 0};
    int32_t index = 0;
    while (pos_ < count_ && (bytes_[pos_] < 0x40 || bytes_[pos_] > 0x7E)) {
      const uint8_t b = bytes_[pos_++];
      if (b >= '0' && b <= '9' && index < 2) {
        parameters[index] = parameters[index] * 10 + (b - '0');
        if (parameters[index] > 1000) parameters[index] = 1000;
      } else if (b == ';') {
        ++index;
      }
    }
    if (pos_ >= count_) return;  // no final byte: incomplete, dropped
    const uint8_t final = bytes_[pos_++];
    const uint32_t state = ModifierState(parameters[1]);
    if (final == '~') {
      const uint16_t vk = TildeKey(parameters[0]);
      if (vk != 0) sink_.Add(KeyEvent(vk, 0, state));
    } else if (final == 'Z') {
      sink_.Add(KeyEvent(kVkTab, 9, kShiftPressed));  // Shift+Tab
    } else if (const uint16_t vk = LetterKey(final)) {
      sink_.Add(KeyEvent(vk, 0, state));
    }
  }

  // One key that is not ESC: a control byte, ASCII or a UTF-8 character.
  void Key(uint32_t state) {
    const uint8_t b = bytes_[pos_++];
    if (b == '\r' || b == '\n') {
      sink_.Add(KeyEvent(kVkReturn, 13, state));
    } else if (b == '\t') {
      sink_.Add(KeyEvent(kVkTab, 9, state));
    } else if (b == 0x08 || b == 0x7F) {
      sink_.Add(KeyEvent(kVkBack, 8, state));
    } else if (b == 0) {
      sink_.Add(KeyEvent(kVkSpace, 0, state | kLeftCtrlPressed));  // Ctrl+Space
    } else if (b <= 26) {
      sink_.Add(KeyEvent('A' + b - 1, b, state | kLeftCtrlPressed));
    } else if (b < 0x20) {
      sink_.Add(KeyEvent(0, b, state | kLeftCtrlPressed));  // Ctrl+\ ] ^ _
    } else if (b < 0x80) {
      Ascii(b, state);
    } else {
      Utf8(state);
    }
  }

  void Ascii(uint8_t b, uint32_t state) {
    uint16_t vk = 0;
    if (b >= 'a' && b <= 'z') {
      vk = b - 'a' + 'A';
    } else if (b >= 'A' && b <= 'Z') {
      vk = b;
      state |= kShiftPressed;
    } else if ((b >= '0' && b <= '9') || b == ' ') {
      vk = b;
    }
    sink_.Add(KeyEvent(vk, b, state));
  }

  // A character typed as UTF-8; an invalid or incomplete sequence loses its lead byte, and
  // what follows is decoded on its own.
  void Utf8(uint32_t state) {
    char32_t code;
    const int32_t length = platform::DecodeUtf8(bytes_ + pos_ - 1, count_ - pos_ + 1, code);
    if (length == 0) return;
    pos_ += length - 1;
    if (code < 0x10000) {
      sink_.Add(KeyEvent(0, static_cast<char16_t>(code), state));
    } else {
      code -= 0x10000;
      sink_.Add(KeyEvent(0, static_cast<char16_t>(0xD800 + (code >> 10)), state));
      sink_.Add(KeyEvent(0, static_cast<char16_t>(0xDC00 + (code & 0x3FF)), state));
    }
  }

  const uint8_t* bytes_;
  int32_t count_;
  EventSink& sink_;
  int32_t pos_ = 0;
};

}  // namespace

int32_t DecodeTerminalKeys(const char* bytes, int32_t count, ConsoleInputEvent* events,
                           int32_t capacity) {
  EventSink sink{events, capacity};
  Decoder(reinterpret_cast<const uint8_t*>(bytes), count, sink).Run();
  return sink.count;
}

bool EndsInsideSequence(const char* text, int32_t count) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  // An ESC among the last few bytes whose sequence has no final byte yet.
  for (int32_t i = count - 1; i >= 0 && i >= count - 16; --i) {
    if (bytes[i] != kEsc) continue;
    if (i == count - 1) return true;
    if (bytes[i + 1] == 'O') return i + 2 >= count;
    if (bytes[i + 1] != '[') return false;
    for (int32_t j = i + 2; j < count; ++j) {
      if (bytes[j] >= 0x40 && bytes[j] <= 0x7E && !(j == i + 2 && bytes[j] == '[')) return false;
    }
    return true;
  }
  // A UTF-8 lead byte whose continuation bytes have not all arrived.
  for (int32_t back = 1; back <= 3 && back <= count; ++back) {
    const uint8_t b = bytes[count - back];
    if ((b & 0xC0) != 0x80) return platform::Utf8SequenceLength(b) > back;
  }
  return false;
}

}  // namespace platform
