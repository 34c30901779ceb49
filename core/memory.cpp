// Allocation on the C heap, the memory-releaser registry and the out-of-memory report.
#include <cstdio>
#include <cstdlib>
#include <new>

#include "core/fatal.h"

namespace {

void* CRealloc(void* block, size_t size) {
  return std::realloc(block, size);
}

ReallocFunction reallocFunction = &CRealloc;
const char* memoryAdvice = "Make sure the hard drive is not full.";
int32_t releaseRequests = 0;

constexpr int kAttempts = 100;
constexpr int32_t kMaxReleaseRequests = 50000;

// The registry: a hash set keyed by the object's address (63 buckets, each a singly linked
// list) plus a doubly linked list through all entries in registration order.
struct Entry {
  MemoryReleaser* object;
  Entry* nextInBucket;
  Entry* prev;
  Entry* next;
};

constexpr uintptr_t kBuckets = 63;
Entry* buckets[kBuckets];
Entry* first = nullptr;
Entry* last = nullptr;

Entry** BucketOf(const MemoryReleaser* object) {
  return &buckets[reinterpret_cast<uintptr_t>(object) % kBuckets];
}

void Register(MemoryReleaser* object) {
  Entry** bucket = BucketOf(object);
  for (Entry* e = *bucket; e != nullptr; e = e->nextInBucket) {
    if (e->object == object) return;
  }
  auto entry = static_cast<Entry*>(ReallocOrDie(nullptr, sizeof(Entry)));
  *entry = Entry{object, *bucket, last, nullptr};
  *bucket = entry;
  (last != nullptr ? last->next : first) = entry;
  last = entry;
}

void Unregister(MemoryReleaser* object) {
  for (Entry** link = BucketOf(object); *link != nullptr; link = &(*link)->nextInBucket) {
    Entry* entry = *link;
    if (entry->object != object) continue;
    *link = entry->nextInBucket;
    (entry->prev != nullptr ? entry->prev->next : first) = entry->next;
    (entry->next != nullptr ? entry->next->prev : last) = entry->prev;
    std::free(entry);
    return;
  }
}

// The last resort before the report: nobody is asked any more.
void EmptyRegistry() {
  for (Entry* e = first; e != nullptr;) {
    Entry* next = e->next;
    std::free(e);
    e = next;
  }
  for (auto& bucket : buckets) bucket = nullptr;
  first = last = nullptr;
}

// Appends 80 words of the stack, starting with two marker words just placed on it and going
// up into the callers' frames, as "%08X" each, a CR before every eighth word from the first
// and a space before the others. Reading other frames is deliberate, so this one function is
// left out of the sanitizers' checks.
__attribute__((noinline, no_sanitize("address", "undefined"))) void AppendStackDump(char* out,
                                                                                    size_t room) {
  volatile uint32_t markers[2] = {0x11223344, 0x55667788};
  uintptr_t address = reinterpret_cast<uintptr_t>(markers);
  asm volatile("" : "+r"(address));  // the compiler must not reason about the array's bounds
  auto word = reinterpret_cast<const volatile uint32_t*>(address);
  size_t used = 0;
  for (int i = 0; i < 80 && used < room; ++i) {
    char text[10];
    std::snprintf(text, sizeof text, "%c%08X", i % 8 == 0 ? '\r' : ' ',
                  static_cast<unsigned>(word[i]));
    for (const char* p = text; *p && used + 1 < room; ++p) out[used++] = *p;
  }
  out[used < room ? used : room - 1] = 0;
}

void NewHandler() {
  OutOfMemoryHandler(0);
}

// The object allocator's handler is installed before the program's entry runs.
const bool kNewHandlerInstalled = (std::set_new_handler(&NewHandler), true);

}  // namespace

MemoryReleaser::MemoryReleaser() {
  Register(this);
}

MemoryReleaser::~MemoryReleaser() {
  Unregister(this);
}

ReallocFunction SetReallocFunction(ReallocFunction function) {
  ReallocFunction previous = reallocFunction;
  reallocFunction = function != nullptr ? function : &CRealloc;
  return previous;
}

bool ReleaseMemory() {
  if (++releaseRequests > kMaxReleaseRequests) return false;
  bool freed = false;
  for (Entry* e = first; e != nullptr;) {
    Entry* next = e->next;  // a member may unregister itself while releasing
    if (e->object->ReleaseMemory()) freed = true;
    e = next;
  }
  return freed;
}

void* TryRealloc(void* block, size_t size) {
  if (size == 0) size = 1;  // realloc to 0 bytes would free the block
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    void* p = reallocFunction(block, size);
    if (p != nullptr) return p;
    if (!ReleaseMemory()) return nullptr;
  }
  return nullptr;
}

void* ReallocOrDie(void* block, size_t size) {
  if (size == 0) size = 1;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    void* p = reallocFunction(block, size);
    if (p != nullptr) return p;
    if (attempt == kAttempts) EmptyRegistry();
    OutOfMemoryHandler(size);
  }
  RaiseOutOfMemory(size);
}

void RaiseOutOfMemory(size_t size) {
  EmptyRegistry();
  OutOfMemoryHandler(size);
  // With nobody left to free memory the handler does not return; this program has no
  // exceptions to throw, so end here all the same.
  FatalExitA("Out Of Memory");
}

int OutOfMemoryHandler(size_t size) {
  if (ReleaseMemory()) return 1;
  char report[2048];
  int n = std::snprintf(
      report, sizeof report,
      "%s.\r\nAdvice: %s\r\nRequested size = %zu (0x%08zX)\r\n\r\nStack contents:", "Out Of Memory",
      memoryAdvice, size, size);
  if (n < 0) n = 0;
  if (static_cast<size_t>(n) < sizeof report) {
    AppendStackDump(report + n, sizeof report - static_cast<size_t>(n));
  }
  FatalExitA(report);
}
