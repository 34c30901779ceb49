#include <atomic>
#include <cstring>
#include <new>

#include "platform/partial_output.h"
#include "platform/process_native.h"

namespace platform {

namespace {

// One registered file. A writer claims a free slot (kFree to kFilling), copies the path and
// publishes it (kPublished) with a release store; the stop handler (a signal handler, or the
// console's control handler on a thread of its own) reads the path only after an acquire load
// has seen kPublished, so it always sees a whole path. The states are lock-free atomics, so
// both sides are async-signal-safe. Slots live in blocks that are chained as they are needed
// and never freed, so the handler can walk them at any moment.
enum : int { kFree = 0, kFilling = 1, kPublished = 2 };

struct Slot {
  std::atomic<int> state{kFree};
  char path[kMaxRegisteredPathBytes];
};
static_assert(std::atomic<int>::is_always_lock_free);

constexpr int kBlockSlots = 16;

struct Block {
  Slot slots[kBlockSlots];
  std::atomic<Block*> next{nullptr};
};

Block firstBlock;

// Set once a forced end removes the registered files: no writer creates another one after that.
std::atomic<bool> ending{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void DeleteRegistered() {
  for (Block* block = &firstBlock; block != nullptr;
       block = block->next.load(std::memory_order_acquire)) {
    for (Slot& slot : block->slots) {
      if (slot.state.load(std::memory_order_acquire) == kPublished) DeleteRegisteredFile(slot.path);
    }
  }
}

// The slot of a number, or null beyond the blocks there are.
Slot* SlotAt(int number) {
  Block* block = &firstBlock;
  for (int skip = number / kBlockSlots; skip > 0 && block != nullptr; --skip)
    block = block->next.load(std::memory_order_acquire);
  return block != nullptr ? &block->slots[number % kBlockSlots] : nullptr;
}

}  // namespace

int AddPartialOutputFile(const char* path) {
  if (!path || std::strlen(path) >= kMaxRegisteredPathBytes) return -1;
  int number = 0;
  for (Block* block = &firstBlock; block != nullptr;) {
    for (Slot& slot : block->slots) {
      int expected = kFree;
      if (slot.state.compare_exchange_strong(expected, kFilling, std::memory_order_acquire)) {
        std::strcpy(slot.path, path);
        slot.state.store(kPublished, std::memory_order_release);
        return number;
      }
      ++number;
    }
    Block* next = block->next.load(std::memory_order_acquire);
    if (next == nullptr) {
      // Every slot is taken: another block joins the chain (or one that another thread added
      // meanwhile is used).
      auto* fresh = new (std::nothrow) Block;
      if (fresh == nullptr) return -1;
      if (block->next.compare_exchange_strong(next, fresh, std::memory_order_acq_rel)) {
        next = fresh;
      } else {
        delete fresh;
      }
    }
    block = next;
  }
  return -1;
}

void RemovePartialOutputSlot(int number) {
  if (number < 0) return;
  Slot* slot = SlotAt(number);
  if (slot == nullptr) return;
  // The handler stops reading the path before the slot can be claimed and its path rewritten.
  slot->state.store(kFilling, std::memory_order_release);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  slot->state.store(kFree, std::memory_order_release);
}

void RemovePartialOutputFiles() {
  DeleteRegistered();
}

void RemovePartialOutputFilesAtEnd() {
  // Other threads go on meanwhile: one that registered a file just before may create it just
  // after the first pass, so a second pass follows a moment later. From here on no writer
  // creates a new file (PartialOutputEnding).
  ending.store(true, std::memory_order_seq_cst);
  DeleteRegistered();
  PauseForWriters();
  DeleteRegistered();
}

bool PartialOutputEnding() {
  return ending.load(std::memory_order_seq_cst);
}

int PartialOutputFileCount() {
  int count = 0;
  for (Block* block = &firstBlock; block != nullptr;
       block = block->next.load(std::memory_order_acquire)) {
    for (Slot& slot : block->slots)
      if (slot.state.load(std::memory_order_acquire) == kPublished) ++count;
  }
  return count;
}

}  // namespace platform
