// Vector: an array of individually allocated elements that it owns. The pointer array keeps
// free room at both ends, so that work at the front is as cheap as at the back, and elements
// never change address while they are in the vector. Reading outside the range is fatal.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/collection.h"
#include "core/fatal.h"
#include "core/type_name.h"

// A qsort comparison over two element slots (each a T* const*).
using SlotCompare = int (*)(const void* a, const void* b);

// The bounds report of GetAt: "Vector<type>[index]\r\nmax_index = count-1", then exit code 1.
[[noreturn]] void VectorIndexFatal(const char* typeName, int32_t index, int32_t count);

template <class T>
class Vector : public Collection<T> {
 public:
  using Collection<T>::count;
  int32_t start = 0;     // index in slots of the first element
  int32_t capacity = 0;  // entries allocated in slots
  T** slots = nullptr;   // elements 0..count-1 are slots[start..start+count-1]

  Vector() = default;
  Vector(const Vector& other) : Collection<T>() { CopyFrom(other); }
  Vector(Vector&& other) noexcept : Collection<T>() { Steal(other); }
  Vector& operator=(const Vector& other) {
    CopyFrom(other);
    return *this;
  }
  Vector& operator=(Vector&& other) noexcept {
    if (this != &other) {
      Clear();
      Steal(other);
    }
    return *this;
  }
  ~Vector() override { Clear(); }

  // ---- The common operations ----
  T* AddCopy(const T& element) override { return Append(new T(element)); }
  T* AddCopyOrNew(const T* element) override { return Append(element ? new T(*element) : new T()); }
  T* AddOwned(T* element) override { return element ? Append(element) : nullptr; }
  void Clear() override {
    for (int32_t i = 0; i < count; i++) delete slots[start + i];
    free(slots);
    ZeroFields();
  }
  bool RemoveAtIteration(IterationPosition& pos) override {
    if (pos.current < 0 || pos.current >= count) return false;
    RemoveAt(pos.current);
    Collection<T>::AdjustAfterRemoval(pos, pos.current);
    return true;
  }
  int32_t RemoveFirstN(int32_t n) override {
    n = Clamp(n);
    RemoveSlots(0, n, /*destroy=*/true);
    return n;
  }
  int32_t RemoveLastN(int32_t n) override {
    n = Clamp(n);
    RemoveSlots(count - n, n, /*destroy=*/true);
    return n;
  }
  T* TryGetAt(const int32_t& index) const override { return GetAtOrNull(index); }

  // ---- Vector operations ----
  T* InsertFirstCopyOrNew(const T* element) {
    return InsertSlot(0, element ? new T(*element) : new T());
  }
  T* InsertFirstCopy(const T& element) { return InsertSlot(0, new T(element)); }
  T* InsertFirstOwned(T* element) { return element ? InsertSlot(0, element) : nullptr; }
  // AppendAll, then the appended elements are rotated to the front.
  void PrependAll(const Collection<T>& other) {
    int32_t before = count;
    this->AppendAll(other);
    if (count > before) RotateRight(count - before);
  }
  // Copies the element last handed out into out and removes it; current becomes -1.
  bool TakeAtIteration(T& out, IterationPosition& pos) {
    if (pos.current < 0 || pos.current >= count) return false;
    out = *slots[start + pos.current];
    return RemoveAtIteration(pos);
  }
  // Copies a randomly chosen element into out and removes it; false when empty.
  bool TakeAny(T& out) { return count > 0 && TakeAt(out, RandomIndex(count)); }
  // Element n mod count becomes the first; nothing for fewer than 2 elements or n < 1.
  void RotateLeft(int32_t n) {
    if (count < 2 || n < 1) return;
    Rotate(n % count);
  }
  // The last n mod count elements move to the front.
  void RotateRight(int32_t n) {
    if (count < 2 || n < 1) return;
    Rotate((count - n % count) % count);
  }
  // The element at index; an index outside 0..count-1 is fatal.
  T& GetAt(int32_t index) {
    if (index < 0 || index >= count) VectorIndexFatal(TypeNameOf<T>(), index, count);
    return *slots[start + index];
  }
  // Clear, then SetCount (n).
  void Reset(int32_t n) {
    Clear();
    SetCount(n);
  }
  // Removes the elements first..last inclusive (clamped); the whole range frees the storage.
  void RemoveRange(int32_t first, int32_t last) {
    if (first < 0) first = 0;
    if (last >= count) last = count - 1;
    if (first <= last) RemoveSlots(first, last - first + 1, /*destroy=*/true);
  }
  void RemoveAt(int32_t index) { RemoveRange(index, index); }
  T* AddNew() { return Append(new T()); }
  // Forgets the storage without freeing it (for use after it was freed or handed on).
  void ZeroFields() {
    count = 0;
    start = 0;
    capacity = 0;
    slots = nullptr;
  }
  // Inserts at index (clamped to 0..count).
  T* InsertCopyOrNewAt(int32_t index, const T* element) {
    return InsertSlot(index, element ? new T(*element) : new T());
  }
  T* InsertCopyAt(int32_t index, const T& element) { return InsertSlot(index, new T(element)); }
  T* InsertNewAt(int32_t index) { return InsertSlot(index, new T()); }
  // Removes the first (last) element without destroying it; the caller owns it (delete).
  T* DetachFirst() { return Detach(0); }
  T* DetachLast() { return Detach(count - 1); }
  const T& GetAt(int32_t index) const { return const_cast<Vector*>(this)->GetAt(index); }
  T* GetAtOrNull(int32_t index) const {
    return index >= 0 && index < count ? slots[start + index] : nullptr;
  }
  // Copies element index into out and removes it; out of range gives a default out and false.
  bool TakeAt(T& out, int32_t index) {
    if (index < 0 || index >= count) {
      out = T();
      return false;
    }
    out = *slots[start + index];
    RemoveAt(index);
    return true;
  }
  void Reverse() {
    for (int32_t i = start, j = start + count - 1; i < j; i++, j--) std::swap(slots[i], slots[j]);
  }
  // Grows with default elements or shrinks destroying the surplus; n <= 0 is Clear.
  void SetCount(int32_t n) {
    if (n <= 0) {
      Clear();
    } else if (n < count) {
      RemoveSlots(n, count - n, /*destroy=*/true);
    } else if (n > count) {
      MakeRoom(n);
      while (count < n) slots[start + count++] = new T();
    }
  }
  bool SetCountOk(int32_t n) {
    SetCount(n);
    return true;
  }
  // Moves the element at from to the later index to; the ones between shift down by one.
  bool MoveForward(int32_t from, int32_t to) {
    if (from < 0 || from >= to || to >= count) return false;
    T** base = slots + start;
    T* moving = base[from];
    memmove(base + from, base + from + 1, sizeof(T*) * (to - from));
    base[to] = moving;
    return true;
  }
  // Moves the element at from to the earlier index to; the ones between shift up by one.
  bool MoveBackward(int32_t to, int32_t from) {
    if (to < 0 || to >= from || from >= count) return false;
    T** base = slots + start;
    T* moving = base[from];
    memmove(base + to + 1, base + to, sizeof(T*) * (from - to));
    base[to] = moving;
    return true;
  }
  // Sorts the element pointers with qsort; compare receives two slot addresses.
  void Sort(SlotCompare compare) { SortRange(compare, 0, count - 1); }
  void SortRange(SlotCompare compare, int32_t first, int32_t last) {
    if (first < 0) first = 0;
    if (last >= count) last = count - 1;
    if (first < last) qsort(slots + start + first, last - first + 1, sizeof(T*), compare);
  }
  // Exchanges two elements; false for equal or out-of-range indices.
  bool Swap(int32_t i, int32_t j) {
    if (i == j || !GetAtOrNull(i) || !GetAtOrNull(j)) return false;
    std::swap(slots[start + i], slots[start + j]);
    return true;
  }
  // Becomes a copy of other: capacity n + n/2, the elements from n/4 on.
  void CopyFrom(const Vector& other) {
    if (this == &other) return;
    Clear();
    int32_t n = other.count;
    if (n == 0) return;
    capacity = n + n / 2;
    start = n / 4;
    slots = static_cast<T**>(ReallocOrDie(nullptr, sizeof(T*) * capacity));
    for (int32_t i = 0; i < n; i++) slots[start + i] = new T(*other.slots[other.start + i]);
    count = n;
  }

  // Index access and range-for over the elements.
  T& operator[](int32_t index) { return GetAt(index); }
  const T& operator[](int32_t index) const { return GetAt(index); }
  class Iterator {
   public:
    explicit Iterator(T** slot) : slot_(slot) {}
    T& operator*() const { return **slot_; }
    Iterator& operator++() {
      ++slot_;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return slot_ != other.slot_; }

   private:
    T** slot_;
  };
  Iterator begin() const { return Iterator(slots + start); }
  Iterator end() const { return Iterator(slots + start + count); }

 private:
  int32_t Clamp(int32_t n) const { return n < 0 ? 0 : n > count ? count : n; }

  void Steal(Vector& other) {
    count = other.count;
    start = other.start;
    capacity = other.capacity;
    slots = other.slots;
    other.ZeroFields();
  }

  // A new pointer array of n + n/2 entries with the elements from n/4 on.
  void Grow(int32_t n) {
    int32_t newCapacity = n + n / 2;
    T** fresh = static_cast<T**>(ReallocOrDie(nullptr, sizeof(T*) * newCapacity));
    int32_t keep = count < n ? count : n;
    if (keep > 0) memcpy(fresh + n / 4, slots + start, sizeof(T*) * keep);
    free(slots);
    slots = fresh;
    capacity = newCapacity;
    start = n / 4;
  }

  // Makes room for n elements from start on: grows past capacity, or splits the free room
  // evenly when the elements would run past the end.
  void MakeRoom(int32_t n) {
    if (n > capacity) {
      Grow(n);
    } else if (start + n > capacity) {
      int32_t moved = (capacity - n) / 2;
      memmove(slots + moved, slots + start, sizeof(T*) * count);
      start = moved;
    }
  }

  T* Append(T* element) {
    MakeRoom(count + 1);
    slots[start + count++] = element;
    return element;
  }

  // Opens a slot at index by moving the side that has the room (the tail when at least half
  // the free room lies behind the elements).
  T* InsertSlot(int32_t index, T* element) {
    index = Clamp(index);
    if (count == capacity) {
      Grow(count + 1);
    } else if ((capacity - count) / 2 < start) {
      // The elements before index move one place towards the front.
      memmove(slots + start - 1, slots + start, sizeof(T*) * index);
      start--;
      slots[start + index] = element;
      count++;
      return element;
    }
    T** at = slots + start + index;
    memmove(at + 1, at, sizeof(T*) * (count - index));
    slots[start + index] = element;
    count++;
    return element;
  }

  // Takes b slots out at f (destroying their elements when asked): the shorter side closes
  // the gap; removing everything frees the storage.
  void RemoveSlots(int32_t f, int32_t b, bool destroy) {
    if (b <= 0) return;
    if (destroy) {
      for (int32_t i = f; i < f + b; i++) delete slots[start + i];
    }
    if (b == count) {
      free(slots);
      ZeroFields();
      return;
    }
    int32_t after = count - f - b;
    if (f < after) {
      memmove(slots + start + b, slots + start, sizeof(T*) * f);
      start += b;
    } else if (after > 0) {
      memmove(slots + start + f, slots + start + f + b, sizeof(T*) * after);
    }
    count -= b;
  }

  T* Detach(int32_t index) {
    T* element = GetAtOrNull(index);
    if (element) RemoveSlots(index, 1, /*destroy=*/false);
    return element;
  }

  // A fresh array of count + count/2 entries holding element k first, from count/4 on.
  void Rotate(int32_t k) {
    int32_t newCapacity = count + count / 2;
    T** fresh = static_cast<T**>(ReallocOrDie(nullptr, sizeof(T*) * newCapacity));
    int32_t at = count / 4;
    memcpy(fresh + at, slots + start + k, sizeof(T*) * (count - k));
    memcpy(fresh + at + count - k, slots + start, sizeof(T*) * k);
    free(slots);
    slots = fresh;
    capacity = newCapacity;
    start = at;
  }
};

// Comparisons for sorting a Vector<String>: case-insensitive first, then exact code units,
// then the earlier slot first, so that the order is consistent.
int StringSlotsAscending(const void* a, const void* b);
int StringSlotsDescending(const void* a, const void* b);
