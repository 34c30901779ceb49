// Collection: the common interface of the core's owning containers (Vector, List, HashTable).
// Code that only walks or trims a container is written against it. The 26 operations keep
// their order; the containers add their own after them.
#pragma once

#include <cstdint>

// An iteration position: the element last handed out (current, -1 when none) and the indices
// that Next and Previous move to.
struct IterationPosition {
  int32_t current = -1;
  int32_t next = 0;
  int32_t previous = -1;
};

// A random index below n (n >= 1), for Any and TakeAny.
int32_t RandomIndex(int32_t n);

// Element results are pointers into the container, or null when there is no such element.
template <class T>
class Collection {
 public:
  int32_t count = 0;  // number of elements; read it, never write it

  virtual ~Collection() = default;

  // Appends a copy and returns the stored element.
  virtual T* AddCopy(const T& element) = 0;
  // As AddCopy; a null argument appends a default element.
  virtual T* AddCopyOrNew(const T* element) = 0;
  // Appends a heap element (made with new) and takes it over; a null element adds nothing.
  virtual T* AddOwned(T* element) = 0;
  // Appends copies of all elements of another collection (which may be this one).
  virtual void AppendAll(const Collection& other) {
    int32_t n = other.count;
    IterationPosition pos;
    other.Rewind(pos);
    for (int32_t i = 0; i < n; i++) AddCopy(*other.Next(pos));
  }
  // Appends n copies.
  virtual void AppendCopies(const T& element, int32_t n) {
    for (int32_t i = 0; i < n; i++) AddCopy(element);
  }
  // Copies all elements, in order, into a caller's array of at least count elements.
  virtual void CopyToArray(T* array) const {
    IterationPosition pos;
    Rewind(pos);
    while (T* e = Next(pos)) *array++ = *e;
  }
  // Destroys all elements and frees the storage.
  virtual void Clear() = 0;
  // Removes the element last handed out by an iteration and adjusts the position so that the
  // iteration (in either direction) can go on. False when there is no such element.
  virtual bool RemoveAtIteration(IterationPosition& pos) = 0;
  // Removes the first n elements (clamped); returns how many, 0 when none.
  virtual int32_t RemoveFirstN(int32_t n) = 0;
  virtual bool RemoveFirst() { return RemoveFirstN(1) == 1; }
  // Removes the last n elements (clamped); returns how many, 0 when none.
  virtual int32_t RemoveLastN(int32_t n) = 0;
  virtual bool RemoveLast() { return RemoveLastN(1) == 1; }
  virtual T* First() const { return TryGetAt(0); }
  virtual T* Last() const { return TryGetAt(count - 1); }
  // A randomly chosen element; element 0 when there is only one.
  virtual T* Any() const { return count > 0 ? TryGetAt(RandomIndex(count)) : nullptr; }
  virtual T* TryGetAt(const int32_t& index) const = 0;

  // Iteration. Begin: current 0, next 1, previous -1; returns element 0.
  virtual T* Begin(IterationPosition& pos) const {
    pos = {0, 1, -1};
    return TryGetAt(0);
  }
  // current count-1, next past every index, previous count-2; returns the last element.
  virtual T* ReverseBegin(IterationPosition& pos) const {
    pos = {count - 1, INT32_MAX, count - 2};
    return TryGetAt(count - 1);
  }
  // Moves to next and returns that element; null past the end.
  virtual T* Next(IterationPosition& pos) const {
    if (pos.next < 0 || pos.next >= count) {
      pos = {-1, count, count - 1};
      return nullptr;
    }
    pos.current = pos.next;
    pos.next = pos.current + 1;
    pos.previous = pos.current - 1;
    return TryGetAt(pos.current);
  }
  virtual T* AtNext(const IterationPosition& pos) const { return TryGetAt(pos.next); }
  // current -1, next 0, previous -1; returns whether the container is non-empty.
  virtual bool Rewind(IterationPosition& pos) const {
    pos = {-1, 0, -1};
    return count > 0;
  }
  // current -1, next count, previous count-1; returns whether the container is non-empty.
  virtual bool ReverseRewind(IterationPosition& pos) const {
    pos = {-1, count, count - 1};
    return count > 0;
  }
  // Moves to previous and returns that element; null before the beginning.
  virtual T* Previous(IterationPosition& pos) const {
    if (pos.previous < 0 || pos.previous >= count) {
      pos = {-1, 0, -1};
      return nullptr;
    }
    pos.current = pos.previous;
    pos.next = pos.current + 1;
    pos.previous = pos.current - 1;
    return TryGetAt(pos.current);
  }
  virtual T* AtPrevious(const IterationPosition& pos) const { return TryGetAt(pos.previous); }
  // Shortens to n elements; returns how many were removed.
  virtual int32_t KeepFirstN(int32_t n) { return RemoveLastN(count - (n < 0 ? 0 : n)); }
  // Keeps the last n elements; returns how many were removed.
  virtual int32_t KeepLastN(int32_t n) { return RemoveFirstN(count - (n < 0 ? 0 : n)); }

 protected:
  Collection() = default;
  Collection(const Collection&) = default;
  Collection& operator=(const Collection&) = default;

  // After removing the element at index: the position goes on with its neighbours.
  static void AdjustAfterRemoval(IterationPosition& pos, int32_t index) {
    if (pos.next > index && pos.next != INT32_MAX) pos.next--;
    if (pos.previous > index) pos.previous--;
    pos.current = -1;
  }
};
