// The key-code rules: turn console input events into one key code. A key code holds the
// key's character (or its virtual-key code when it has none) in its low 16 bits and the
// modifier flags above; 0 means no key.
#pragma once

#include <cstdint>

#include "platform/console.h"

constexpr uint32_t KeyEnhanced = 0x04000000;
constexpr uint32_t KeyShift = 0x08000000;
constexpr uint32_t KeyCtrl = 0x10000000;
constexpr uint32_t KeyAlt = 0x20000000;
constexpr uint32_t KeyVirtual = 0x40000000;

constexpr uint32_t kKeyEscape = 27;

// The next key press from the source, or 0 at once when none is waiting. Events that are
// not key presses are consumed on the way. Alt held while digits are typed on the keypad
// gives the number typed when Alt is released.
uint32_t ReadKeyFrom(platform::ConsoleInputSource& source);

// Waits for a key press and returns its key code (never 0), polling every 50 ms. A stop
// request (SIGINT, SIGTERM) counts as the Escape key.
uint32_t WaitKeyFrom(platform::ConsoleInputSource& source);
