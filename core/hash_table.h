// HashTable: buckets of Lists of Bucket entries keyed by K, plus a second list through the
// entries that keeps them in insertion order. Iteration hands out the values, oldest first.
// Entries are added only through Insert; the unkeyed adding operations are refused fatally.
// The table never grows by itself: its user calls Rehash.
#pragma once

#include <cstdint>
#include <utility>

#include "core/collection.h"
#include "core/fatal.h"
#include "core/list.h"
#include "core/string.h"
#include "core/type_name.h"
#include "core/vector.h"

// One entry: the key, the chain that holds it, its neighbours in insertion order, the value.
template <class V, class K>
struct Bucket {
  K key{};
  List<Bucket>* chain = nullptr;
  Bucket* newer = nullptr;
  Bucket* older = nullptr;
  V value{};
};

// A fixed number of elements stored in place; element access checks the index like a Vector.
template <class T>
class FixedArray {
 public:
  int32_t count;
  T* items;

  explicit FixedArray(int32_t n) : count(n), items(new T[n]) {}
  ~FixedArray() { delete[] items; }
  FixedArray(const FixedArray&) = delete;
  FixedArray& operator=(const FixedArray&) = delete;

  // Exchanges the storage of two arrays; the elements keep their addresses.
  void SwapWith(FixedArray& other) {
    std::swap(count, other.count);
    std::swap(items, other.items);
  }
  T& GetAt(int32_t index) {
    if (index < 0 || index >= count) VectorIndexFatal(TypeNameOf<T>(), index, count);
    return items[index];
  }
  // Elements stored in place cannot be handed out.
  [[noreturn]] T* DetachFirst() { InternalFatalError("vx_core", __LINE__); }
  [[noreturn]] T* DetachLast() { InternalFatalError("vx_core", __LINE__); }
};

// The hash of a String key over its bytes, whatever their kind: 0x79E2BC9D plus every
// complete 4-byte group (little-endian), each remaining byte as a signed byte, and the length.
uint32_t StringHash(const String& key);

inline uint64_t HashKey(const String& key) {
  return StringHash(key);
}
inline uint64_t HashKey(const void* key) {
  return reinterpret_cast<uintptr_t>(key);
}
inline uint64_t HashKey(uint32_t key) {
  return key;
}

template <class V, class K>
class HashTable : public Collection<V> {
 public:
  using Entry = Bucket<V, K>;
  using Chain = List<Entry>;

  using Collection<V>::count;
  FixedArray<Chain> buckets;
  Entry* oldest = nullptr;
  Entry* newest = nullptr;

  explicit HashTable(int32_t bucketCount) : buckets(bucketCount > 0 ? bucketCount : 1) {}
  HashTable(const HashTable&) = delete;
  HashTable& operator=(const HashTable&) = delete;
  ~HashTable() override { Clear(); }

  // ---- Keyed operations ----
  // Stores value under key: a new entry (true), or the existing entry of an equal key gets
  // the new value (false).
  bool Insert(const K& key, const V& value) {
    Chain& chain = ChainOf(key);
    if (Entry* entry = FindIn(chain, key)) {
      entry->value = value;
      return false;
    }
    Entry* entry = chain.Link(new typename Chain::Node(), 0);
    entry->key = key;
    entry->chain = &chain;
    entry->value = value;
    entry->older = newest;
    (newest ? newest->newer : oldest) = entry;
    newest = entry;
    count++;
    cursor_ = nullptr;
    return true;
  }
  // The entry of key, or null.
  Entry* Find(const K& key) const { return FindIn(ChainOf(key), key); }
  bool Contains(const K& key) const { return Find(key) != nullptr; }
  // Unlinks entry from its chain and from the insertion order and destroys it.
  void Remove(Entry* entry) {
    (entry->older ? entry->older->newer : oldest) = entry->newer;
    (entry->newer ? entry->newer->older : newest) = entry->older;
    delete entry->chain->Unlink(Chain::NodeOf(entry), -1);
    count--;
    cursor_ = nullptr;
  }
  // Rebuilds the bucket array for about max entries; max <= 0 decides by the load itself.
  void Rehash(int32_t max) {
    int32_t n = buckets.count;
    if (max <= 0) {
      bool crowded = count >= 4 * static_cast<int64_t>(n);
      bool sparse = n >= 400 && count * static_cast<int64_t>(16) <= n;
      if (!crowded && !sparse) return;
      max = static_cast<int32_t>(count * 1.6);
      if (max < 16) max = 16;
    }
    if (max == n) return;
    FixedArray<Chain> fresh(static_cast<int32_t>((max + 1) * 1.25));
    for (Entry* e = oldest; e; e = e->newer) {
      typename Chain::Node* node = e->chain->Unlink(Chain::NodeOf(e), -1);
      Chain& chain = fresh.GetAt(BucketIndex(e->key, fresh.count));
      chain.Link(node, 0);
      e->chain = &chain;
    }
    buckets.SwapWith(fresh);
  }

  // ---- The common operations (values in insertion order) ----
  V* AddCopy(const V&) override { InternalFatalError("vx_core", __LINE__); }
  V* AddCopyOrNew(const V*) override { InternalFatalError("vx_core", __LINE__); }
  V* AddOwned(V*) override { InternalFatalError("vx_core", __LINE__); }
  void AppendAll(const Collection<V>&) override { InternalFatalError("vx_core", __LINE__); }
  // Destroys every entry; the bucket array stays.
  void Clear() override {
    for (int32_t i = 0; i < buckets.count; i++) buckets.items[i].Clear();
    oldest = newest = nullptr;
    count = 0;
    cursor_ = nullptr;
  }
  bool RemoveAtIteration(IterationPosition& pos) override {
    Entry* entry = EntryAt(pos.current);
    if (!entry) return false;
    Remove(entry);
    Collection<V>::AdjustAfterRemoval(pos, pos.current);
    return true;
  }
  int32_t RemoveFirstN(int32_t n) override {
    n = Clamp(n);
    for (int32_t i = 0; i < n; i++) Remove(oldest);
    return n;
  }
  int32_t RemoveLastN(int32_t n) override {
    n = Clamp(n);
    for (int32_t i = 0; i < n; i++) Remove(newest);
    return n;
  }
  V* TryGetAt(const int32_t& index) const override {
    Entry* entry = EntryAt(index);
    return entry ? &entry->value : nullptr;
  }

  // ---- The list operations ----
  [[noreturn]] V* InsertFirstCopyOrNew(const V*) { InternalFatalError("vx_core", __LINE__); }
  [[noreturn]] V* InsertFirstCopy(const V&) { InternalFatalError("vx_core", __LINE__); }
  [[noreturn]] V* InsertFirstOwned(V*) { InternalFatalError("vx_core", __LINE__); }
  [[noreturn]] void PrependAll(const Collection<V>&) { InternalFatalError("vx_core", __LINE__); }
  bool TakeAtIteration(V& out, IterationPosition& pos) {
    V* value = TryGetAt(pos.current);
    if (!value) return false;
    out = *value;
    return RemoveAtIteration(pos);
  }
  bool TakeAny(V& out) {
    if (count == 0) return false;
    Entry* entry = EntryAt(RandomIndex(count));
    out = entry->value;
    Remove(entry);
    return true;
  }
  [[noreturn]] void RotateLeft(int32_t) { InternalFatalError("vx_core", __LINE__); }
  [[noreturn]] void RotateRight(int32_t) { InternalFatalError("vx_core", __LINE__); }

  // The entry at an index of the insertion order, or null.
  Entry* EntryAt(int32_t index) const {
    return WalkToIndex<Entry, &Entry::newer, &Entry::older>(oldest, newest, count, index, cursor_,
                                                            cursorIndex_);
  }

 private:
  int32_t Clamp(int32_t n) const { return n < 0 ? 0 : n > count ? count : n; }

  static int32_t BucketIndex(const K& key, int32_t bucketCount) {
    return static_cast<int32_t>(HashKey(key) % static_cast<uint64_t>(bucketCount));
  }
  Chain& ChainOf(const K& key) const {
    return const_cast<FixedArray<Chain>&>(buckets).GetAt(BucketIndex(key, buckets.count));
  }
  static Entry* FindIn(const Chain& chain, const K& key) {
    for (typename Chain::Node* node = chain.head; node; node = node->next) {
      if (node->element.key == key) return &node->element;
    }
    return nullptr;
  }

  mutable Entry* cursor_ = nullptr;  // the entry last reached by index, or null
  mutable int32_t cursorIndex_ = 0;
};
