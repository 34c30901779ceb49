// Whether two paths lead to one place on disk, also when nothing exists there yet.
#pragma once

#include "core/string.h"

// True when the 16-bit paths a and b name the same existing file (the same text, links, or
// different spellings of one folder), or, when no such file exists yet, the same name in the
// same folder. An empty path is never the same place as anything.
bool IsSamePlace(const String& a, const String& b);
