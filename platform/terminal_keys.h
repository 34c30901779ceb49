// Turns the bytes a terminal sends for key presses into console key events: Escape alone,
// escape sequences of cursor and function keys (with their modifiers), control letters,
// ESC before a key as Alt, and UTF-8 characters.
#pragma once

#include <cstdint>

#include "platform/console.h"

namespace platform {

// Decodes count bytes into at most capacity key-down events (keys beyond that are dropped)
// and returns the number of events. An incomplete sequence at the end is dropped, except a
// lone ESC, which is the Escape key.
int32_t DecodeTerminalKeys(const char* bytes, int32_t count, ConsoleInputEvent* events,
                           int32_t capacity);

// True when the bytes end with ESC or inside an escape or UTF-8 sequence, so that the rest of
// the key may still be on its way.
bool EndsInsideSequence(const char* bytes, int32_t count);

}  // namespace platform
