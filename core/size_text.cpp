/*
 * Turns byte counts, durations and savings into display text, and measures gaps on a 32-bit tick
 * counter. FormatSizeA holds the one set of size rules: SizeTextA runs it on a stack buffer, and
 * SizeTextW widens that result, so the three cannot disagree. TicksSince feeds the platform tick
 * count into TickDistance, where the wrap is handled. Nothing here keeps state between calls.
 */
#include "core/size_text.h"

#include "core/text_format.h"
#include "platform/clock.h"

const char16_t* YesNoW(bool value) {
  return value ? u"Yes" : u"No";
}

char* FormatSizeA(int64_t bytes, char (&buffer)[kSizeTextChars]) {
  // Each unit: the value below which it is used and the exact power of two dividing by it.
  struct Unit {
    int64_t below;
    double scale;
    const char* format;
  };
  static constexpr Unit kUnits[] = {
      {int64_t{1} << 20, 0x1p-10, "%.2f KB"},
      {int64_t{1} << 30, 0x1p-20, "%.2f MB"},
      {int64_t{1} << 40, 0x1p-30, "%.2f GB"},
      {INT64_MAX, 0x1p-40, "%.2f TB"},
  };
  if (bytes < 1024) {
    FormatToA(buffer, kSizeTextChars, "%d bytes",
              static_cast<int32_t>(static_cast<uint32_t>(bytes)));
    return buffer;
  }
  // The INT64_MAX row ends the scan. The unit is picked before rounding, so 1048575 stays below
  // 2^20 and prints as "1024.00 KB".
  const Unit* unit = kUnits;
  while (unit->below != INT64_MAX && bytes >= unit->below) ++unit;
  FormatToA(buffer, kSizeTextChars, unit->format, static_cast<double>(bytes) * unit->scale);
  return buffer;
}

String SizeTextA(int64_t bytes) {
  char buffer[kSizeTextChars];
  return String(FormatSizeA(bytes, buffer));
}

String SizeTextW(int64_t bytes) {
  String text = SizeTextA(bytes);
  text.WidenInPlace();
  return text;
}

String DurationTextA(int64_t ms) {
  auto plural = [](int64_t count) { return count == 1 ? "" : "s"; };
  if (ms < 1000) return String::FormatA("%I64d millisecond%s", ms, plural(ms));
  if (ms < 100000) return String::FormatA("%.1f seconds", static_cast<double>(ms) * 0.001);
  int64_t s = ms / 1000;
  int64_t m = s / 60;
  if (s < 3600) return String::FormatA("%I64d minute%s, %I64d seconds", m, plural(m), s - 60 * m);
  int64_t h = m / 60;
  if (m < 1440) return String::FormatA("%I64d hour%s, %I64d minutes", h, plural(h), m - 60 * h);
  int64_t d = h / 24;
  return String::FormatA("%I64d day%s, %I64d hours", d, plural(d), h - 24 * d);
}

uint32_t TickDistance(uint32_t a, uint32_t b) {
  uint32_t d = b - a;
  // A forward gap above 2147483647 means b came first, so it is negated: a = 0x10, b = 0xFFFFFFF0
  // gives 0xFFFFFFE0, then 0x20.
  return d > 2147483647u ? 0u - d : d;
}

uint32_t TicksSince(uint32_t start) {
  return TickDistance(start, platform::TickCount());
}

double CompressionRate(int64_t before, int64_t after) {
  if (before == 0) return 0.0;
  // Subtracting as unsigned wraps where a signed subtraction would overflow.
  int64_t saved =
      static_cast<int64_t>(static_cast<uint64_t>(before) - static_cast<uint64_t>(after));
  return static_cast<double>(saved) * 100.0 / static_cast<double>(before);
}
