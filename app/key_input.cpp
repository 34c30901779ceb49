#include "app/key_input.h"

#include "platform/sleep.h"

namespace {

bool IsModifier(uint16_t vk) {
  return vk == platform::kVkShift || vk == platform::kVkControl || vk == platform::kVkMenu;
}

bool IsKeypadDigit(uint16_t vk) {
  return vk >= platform::kVkNumpad0 && vk <= platform::kVkNumpad9;
}

bool IsAsciiLetter(char16_t ch) {
  return (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z');
}

// The key code of a key press that is not a modifier alone.
uint32_t KeyCode(const platform::ConsoleInputEvent& key) {
  const uint32_t state = key.controlState;
  const bool ctrl = (state & (platform::kLeftCtrlPressed | platform::kRightCtrlPressed)) != 0;
  const bool alt = (state & (platform::kLeftAltPressed | platform::kRightAltPressed)) != 0;
  const char16_t ch = key.character;
  uint32_t flags = 0;
  if (state & platform::kEnhancedKey) flags |= KeyEnhanced;
  if ((state & platform::kShiftPressed) && (ch == 0 || ctrl)) flags |= KeyShift;
  if (ctrl) flags |= KeyCtrl;
  if (alt) flags |= KeyAlt;
  if (ch == 0) return key.virtualKey | (flags != 0 ? flags : KeyVirtual);
  if (IsAsciiLetter(ch) || (ctrl && ch <= 26)) return ch | flags;
  return ch;
}

// After Alt went down: reads the keypad digits typed while it is held. Returns true with the
// result in code when the sequence decides the key (the number typed, or 0); false when the
// key in `key` is to be handled as a plain key press.
bool ReadAltSequence(platform::ConsoleInputSource& source, platform::ConsoleInputEvent& key,
                     uint32_t& code) {
  uint32_t value = 0;
  bool digitTyped = false;
  platform::ConsoleInputEvent event;
  for (;;) {
    if (!source.ReadEvent(event)) {
      code = 0;
      return true;
    }
    if (event.kind != platform::ConsoleEventKind::kKey) continue;
    if (event.keyDown) {
      if (IsKeypadDigit(event.virtualKey)) {
        value = value * 10 + (event.virtualKey - platform::kVkNumpad0);
        digitTyped = true;
      } else if (event.virtualKey != platform::kVkMenu) {
        code = 0;
        if (digitTyped) return true;
        key = event;
        return false;
      }
    } else if (event.virtualKey == platform::kVkMenu) {
      code = value;
      return value != 0;  // without a value, Alt alone: handled as a modifier
    }
  }
}

}  // namespace

uint32_t ReadKeyFrom(platform::ConsoleInputSource& source) {
  platform::ConsoleInputEvent key;
  do {
    if (source.PendingEvents() <= 0 || !source.ReadEvent(key)) return 0;
  } while (key.kind != platform::ConsoleEventKind::kKey || !key.keyDown);
  if (key.virtualKey == platform::kVkMenu) {
    uint32_t code = 0;
    if (ReadAltSequence(source, key, code)) return code;
  }
  if (IsModifier(key.virtualKey)) return 0;
  return KeyCode(key);
}

uint32_t WaitKeyFrom(platform::ConsoleInputSource& source) {
  for (;;) {
    const uint32_t code = ReadKeyFrom(source);
    if (code != 0) return code;
    if (platform::StopRequested()) return kKeyEscape;
    platform::SleepMilliseconds(50);
  }
}
