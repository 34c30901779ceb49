// The switch table of the command line: one row per switch, in matching order, each with its
// name, how its name is matched, what kind of value follows it, what it sets and its line of
// the usage text. ApplySwitch (app/program_main.h) reads it.
#pragma once

#include "core/string.h"

// The usage text with its printf placeholders: the synopsis and the switch lines come from the
// table, listed by name.
String UsageText();
