// The elements of a collection of texts as one text, for readable expectations.
#pragma once

#include <string>

#include "core/collection.h"

// The elements in iteration order, joined without separator; an empty element shows as "_".
inline std::string Join(const Collection<std::string>& c) {
  std::string s;
  IterationPosition pos;
  c.Rewind(pos);
  while (std::string* e = c.Next(pos)) s += e->empty() ? "_" : *e;
  return s;
}
