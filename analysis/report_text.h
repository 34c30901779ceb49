// Text helpers shared by the sections of the analysis report.
#pragma once

#include <cstdint>

#include "core/string.h"

// The 16-bit text of a stored 8-bit field: its bytes up to the first NUL or max, optionally
// without leading and trailing blanks (space, CR, LF, tab), from the ANSI code page.
String StoredTextW(const void* bytes, int32_t max, bool trimBlanks);
