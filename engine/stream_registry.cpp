// The live streams of the engine library.
#include "engine/stream_registry.h"

#include <mutex>
#include <new>
#include <vector>

namespace {

struct Entry {
  HBE_STREAM handle;
  EngineStream* stream;
};

class Registry {
 public:
  ~Registry() {
    for (Entry& entry : entries_) Release(entry.stream);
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
    if (lastClosed_ != 0 && lastClosed_ != handle) Remove(lastClosed_);
    lastClosed_ = handle;
  }

  EngineStream* LastClosed() {
    std::lock_guard<std::mutex> lock(mutex_);
    const size_t index = IndexOf(lastClosed_);
    return index < entries_.size() ? entries_[index].stream : nullptr;
  }

 private:
  size_t IndexOf(HBE_STREAM handle) const {
    size_t index = 0;
    while (index < entries_.size() && entries_[index].handle != handle) ++index;
    return index;
  }

  void Remove(HBE_STREAM handle) {
    const size_t index = IndexOf(handle);
    if (index == entries_.size()) return;
    Release(entries_[index].stream);
    entries_.erase(entries_.begin() + static_cast<long>(index));
  }

  static void Release(EngineStream* stream) {
    if (stream->lame != nullptr) lame_close(stream->lame);
    delete stream;
  }

  std::mutex mutex_;
  std::vector<Entry> entries_;
  HBE_STREAM lastHandle_ = 0;
  HBE_STREAM lastClosed_ = 0;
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

EngineStream* LastClosedStream() {
  return TheRegistry().LastClosed();
}
