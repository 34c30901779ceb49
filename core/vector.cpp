/*
 * Ends the program with the bounds report and orders String slots for qsort. Descending swaps the
 * arguments, which reverses the tie-break as well.
 */
#include "core/vector.h"

#include "core/string.h"

void VectorIndexFatal(const char* typeName, int32_t index, int32_t count) {
  FatalExitFormatA("Vector<%s>[%d]\r\nmax_index = %d", typeName, index, count - 1);
}

namespace {

// Exact code-unit order over count units.
int CompareUnits(const char16_t* a, const char16_t* b, int32_t count) {
  for (int32_t i = 0; i < count; i++) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

}  // namespace

int StringSlotsAscending(const void* a, const void* b) {
  const String* x = *static_cast<String* const*>(a);
  const String* y = *static_cast<String* const*>(b);
  int r = x->CompareNoCaseW(y->TextW(), y->CountW());
  if (r == 0) {
    int32_t shorter = x->CountW() < y->CountW() ? x->CountW() : y->CountW();
    // The extra unit includes the shorter text's terminator, so a text that is the beginning of
    // the other sorts first.
    r = CompareUnits(x->TextW(), y->TextW(), shorter + 1);
  }
  if (r == 0) r = a < b ? -1 : a > b ? 1 : 0;
  return r;
}

int StringSlotsDescending(const void* a, const void* b) {
  return StringSlotsAscending(b, a);
}
