// The failure lines that several steps of a file's conversion print, each spelled once.
#pragma once

#include <cstdint>

// "Failed, code N: " and the encode error's name (EncodeError), then a line end.
void PrintEncodeFailure(int32_t error);
// "Failed to determine the source file's audio format." and a line end.
void PrintFormatFailure();
