/*
 * Tick reads go through one process-wide pointer; the setter hands back the old one for restoring
 * later.
 */
#include "platform/clock.h"

namespace platform {

namespace {

TickSource g_tickSource = nullptr;

}  // namespace

uint32_t TickCount() {
  return g_tickSource ? g_tickSource() : SystemTickCount();
}

TickSource SetTickSource(TickSource source) {
  TickSource previous = g_tickSource;
  g_tickSource = source;
  return previous;
}

}  // namespace platform
