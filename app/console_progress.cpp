/*
 * Prints the percentage of a running conversion at a limited rate and looks for a stop on every
 * report.
 */
#include "app/console_progress.h"

#include "core/size_text.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/stop_request.h"

namespace {

constexpr uint32_t kProgressIntervalMs = 200;

}  // namespace

bool ProgressThrottle::Due(uint32_t now) {
  // A tick of 0 means nothing was noted yet; after 1000, a call at 1200 is refused and one at 1201
  // passes.
  if (lastTick_ != 0 && TickDistance(lastTick_, now) <= kProgressIntervalMs) return false;
  lastTick_ = now;
  return true;
}

bool ConsoleProgress::Report(int64_t done, int64_t total) {
  if (throttle_.Due(platform::TickCount()) && total != 0) PrintA("%I64d%%\r", done * 100 / total);
  // Polled on every call, printed or not.
  return ReadKey() == kKeyEscape || platform::StopRequested();
}

void ConsoleProgress::BeginPass(int64_t, int64_t, int32_t) {
  keys_.emplace(platform::StdInputHandle());
}

void ConsoleProgress::EndPass() {
  keys_.reset();
}
