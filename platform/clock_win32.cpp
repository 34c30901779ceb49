#include <windows.h>

#include "platform/clock.h"

namespace {

TickSource g_tickSource = nullptr;

uint32_t SystemTicks() {
  return GetTickCount();
}

}  // namespace

uint32_t TickCount() {
  return g_tickSource ? g_tickSource() : SystemTicks();
}

TickSource SetTickSource(TickSource source) {
  TickSource previous = g_tickSource;
  g_tickSource = source;
  return previous;
}
