#include "platform/stop_request.h"

#include <atomic>

namespace platform {

namespace {

// Lock-free, so safe in a signal handler, and read by every worker thread of a parallel batch.
std::atomic<int> stopRequested{0};
static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

bool StopRequested() {
  return stopRequested != 0;
}

void RequestStop() {
  stopRequested = 1;
}

bool RequestFirstStop() {
  return stopRequested.exchange(1) == 0;
}

void ClearStopRequest() {
  stopRequested = 0;
}

}  // namespace platform
