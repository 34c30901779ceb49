// Whether two paths lead to one file on disk.
#pragma once

namespace platform {

// True when the UTF-8 paths a and b name the same existing file, whether through the same
// text, links or different spellings of one folder; false when either cannot be examined.
bool IsSameFile(const char* a, const char* b);

}  // namespace platform
