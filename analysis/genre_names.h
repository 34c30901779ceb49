#pragma once

#include <cstdint>

#include "core/string.h"

// The ID3v1 genre name of index as 16-bit text (0-191); empty above 191 or when it cannot be
// had.
String GenreNameW(int32_t index);
