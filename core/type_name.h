// The name of a type as the bounds reports show it: "class String" for a class type, the plain
// name otherwise ("int").
#pragma once

#include <cstring>
#include <type_traits>

// Copies the part of a compiler signature after "T = " (up to its closing "]" or ";") behind
// prefix into out (size bytes).
void TypeNameFromSignature(const char* signature, const char* prefix, char* out, size_t size);

template <class T>
const char* TypeNameOf() {
  static char name[256];
  if (!name[0]) {
    TypeNameFromSignature(__PRETTY_FUNCTION__, std::is_class_v<T> ? "class " : "", name,
                          sizeof name);
  }
  return name;
}
