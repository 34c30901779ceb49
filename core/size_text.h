#pragma once

#include <cstdint>

#include "core/string.h"

// Texts of sizes, durations and rates, and elapsed time on the millisecond tick counter.

// "Yes" or "No".
const char16_t* YesNoW(bool value);

// Characters of the buffer FormatSizeA writes into.
constexpr int32_t kSizeTextChars = 32;
// A byte count as "1023 bytes", "3.52 MB" and the like (units of 1024, up to TB). Returns
// the buffer.
char* FormatSizeA(int64_t bytes, char (&buffer)[kSizeTextChars]);
String SizeTextA(int64_t bytes);
String SizeTextW(int64_t bytes);

// Elapsed milliseconds as "999 milliseconds", "1.0 seconds", "1 minute, 40 seconds",
// "1 hour, 0 minutes" or "1 day, 1 hours".
String DurationTextA(int64_t milliseconds);

// Milliseconds since the start tick, right across one wrap of the counter.
uint32_t TicksSince(uint32_t start);
// Milliseconds between two ticks, whichever comes first.
uint32_t TickDistance(uint32_t a, uint32_t b);

// The percentage saved from before to after bytes; negative when the size grew, 0 when
// before is 0.
double CompressionRate(int64_t before, int64_t after);
