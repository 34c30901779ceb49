// The switch table: one row per switch, in matching order, each with its name, how its name
// is matched, what kind of value follows it, what it sets and its line of the usage text.
#pragma once

#include <cstdint>

#include "core/string.h"

struct CommandOptions;

enum class SwitchMatch {
  kWholeName,  // the whole switch text, ignoring case
  kPrefix,     // the start of the switch text, ignoring case; the rest is the value
  kExact,      // the whole switch text, case counts
};

enum class SwitchValueKind {
  kNone,       // nothing follows the name
  kIgnored,    // whatever follows the name is passed over
  kInteger,    // ToIntW of the rest
  kRange,      // two integers and a comma; a malformed value ends the process
  kZeroOrOne,  // exactly "0" or "1"; anything else ends the process
  kCount,      // an integer, or nothing at all (then `present` is false)
};

struct SwitchValue {
  int32_t first = 0;
  int32_t second = 0;
  bool present = false;  // kCount: a value followed the name
};

struct SwitchRow {
  const char16_t* name;
  SwitchMatch match;
  SwitchValueKind value;
  void (*apply)(CommandOptions& options, const SwitchValue& value);
  const char* usage;  // its line of the usage text after the name; nullptr: not listed
};

extern const SwitchRow kSwitchTable[];

// Whether text names the row's switch; a prefix match removes the name from text.
bool MatchSwitch(const SwitchRow& row, String& text);

// Reads the value that follows a matched name; a malformed /range or /strict value ends the
// process with its message.
SwitchValue ReadSwitchValue(const SwitchRow& row, const String& value);

// The usage text with its printf placeholders: the synopsis and the switch lines come from the
// table, listed by name.
String UsageText();
