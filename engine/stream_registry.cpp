// The live streams of the engine library.
#include "engine/stream_registry.h"

#include <mutex>
#include <new>
#include <vector>

namespace {

// Streams closed without their Info frame written (a few kilobytes each, their encoders
// released) are kept for this many later closes, enough for every stream of a batch that
// encodes several files at once.
constexpr uint64_t kKeptClosedStreams = 128;

struct Entry {
  HBE_STREAM handle;
  EngineStream* stream;
  uint64_t closedAt = 0;  // the close count when it was closed; 0 while open
};

class Registry {
 public:
  ~Registry() {
    for (Entry& entry : entries_) Delete(entry.stream);
  }

  HBE_STREAM Add(EngineStream* stream) {
    std::lock_guard<std::mutex> lock(mutex_);
    const HBE_STREAM handle = ++lastHandle_;
    entries_.push_back({handle, stream});
    return handle;
  }

  EngineStream* Find(HBE_STREAM handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    const size_t index = IndexOf(handle);
    return index < entries_.size() ? entries_[index].stream : nullptr;
  }

  void Close(HBE_STREAM handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    const size_t index = IndexOf(handle);
    if (index == entries_.size() || entries_[index].stream->closed) return;
    entries_[index].stream->closed = true;
    entries_[index].closedAt = ++closeCount_;
    lastClosed_ = handle;
    // A closed stream waits for its Info frame; one that never gets it is released once
    // kKeptClosedStreams streams have closed after it.
    for (size_t i = 0; i < entries_.size();) {
      const Entry& entry = entries_[i];
      if (entry.closedAt != 0 && closeCount_ - entry.closedAt >= kKeptClosedStreams) {
        RemoveAt(i);
      } else {
        ++i;
      }
    }
  }

  // Releases a closed stream whose Info frame was written.
  void Release(HBE_STREAM handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    const size_t index = IndexOf(handle);
    if (index == entries_.size() || !entries_[index].stream->closed) return;
    RemoveAt(index);
    if (handle == lastClosed_) lastClosed_ = 0;
  }

  EngineStream* LastClosed(HBE_STREAM* handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    const size_t index = IndexOf(lastClosed_);
    if (index == entries_.size()) return nullptr;
    *handle = lastClosed_;
    return entries_[index].stream;
  }

 private:
  size_t IndexOf(HBE_STREAM handle) const {
    size_t index = 0;
    while (index < entries_.size() && entries_[index].handle != handle) ++index;
    return index;
  }

  void RemoveAt(size_t index) {
    Delete(entries_[index].stream);
    entries_.erase(entries_.begin() + static_cast<long>(index));
  }

  static void Delete(EngineStream* stream) {
    FinishEncoder(*stream);
    delete stream;
  }

  std::mutex mutex_;
  std::vector<Entry> entries_;
  HBE_STREAM lastHandle_ = 0;
  HBE_STREAM lastClosed_ = 0;
  uint64_t closeCount_ = 0;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

HBE_STREAM RegisterStream(EngineStream* stream) {
  return TheRegistry().Add(stream);
}

EngineStream* FindStream(HBE_STREAM handle) {
  return handle == 0 ? nullptr : TheRegistry().Find(handle);
}

void CloseStream(HBE_STREAM handle) {
  TheRegistry().Close(handle);
}

void ReleaseClosedStream(HBE_STREAM handle) {
  TheRegistry().Release(handle);
}

EngineStream* LastClosedStream(HBE_STREAM* handle) {
  return TheRegistry().LastClosed(handle);
}
