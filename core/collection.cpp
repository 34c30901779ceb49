#include "core/collection.h"

#include <cstdio>
#include <cstring>

#include "core/type_name.h"

int32_t RandomIndex(int32_t n) {
  // xorshift32: no Part relies on which element is picked, only that any can be.
  static uint32_t state = 0x2545F491u;
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return n > 1 ? static_cast<int32_t>(state % static_cast<uint32_t>(n)) : 0;
}

void TypeNameFromSignature(const char* signature, const char* prefix, char* out, size_t size) {
  const char* begin = strstr(signature, "T = ");
  begin = begin ? begin + 4 : signature;
  size_t n = strcspn(begin, ";]");
  // A nested template closes with "> ]" in some compilers' spelling.
  while (n > 0 && begin[n - 1] == ' ') n--;
  snprintf(out, size, "%s%.*s", prefix, static_cast<int>(n), begin);
}
