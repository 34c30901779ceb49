// List: a doubly linked list that owns its elements, stored in the nodes. Index access walks
// from the nearest of head, tail and the node last reached, so walking a list in order with
// an IterationPosition costs one step per element.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/collection.h"

template <class V, class K>
class HashTable;

// The node at index of a doubly linked chain of count nodes (forward from first, backward from
// last), or null outside it. The walk starts from whichever is nearest of the two ends and the
// cursor, the node last reached, which then moves to the result.
template <class Node, Node* Node::*kForward, Node* Node::*kBackward>
Node* WalkToIndex(Node* first, Node* last, int32_t count, int32_t index, Node*& cursor,
                  int32_t& cursorIndex) {
  if (index < 0 || index >= count) return nullptr;
  Node* node = first;
  int32_t at = 0;
  if (count - 1 - index < index) {
    node = last;
    at = count - 1;
  }
  if (cursor) {
    int32_t fromCursor = index > cursorIndex ? index - cursorIndex : cursorIndex - index;
    int32_t fromEnd = index > at ? index - at : at - index;
    if (fromCursor < fromEnd) {
      node = cursor;
      at = cursorIndex;
    }
  }
  for (; at < index; at++) node = node->*kForward;
  for (; at > index; at--) node = node->*kBackward;
  cursor = node;
  cursorIndex = index;
  return node;
}

template <class T>
class List : public Collection<T> {
 public:
  struct Node {
    Node* previous = nullptr;
    Node* next = nullptr;
    T element{};
  };

  using Collection<T>::count;
  Node* head = nullptr;
  Node* tail = nullptr;

  List() = default;
  List(const List& other) : Collection<T>() { this->AppendAll(other); }
  List& operator=(const List& other) {
    if (this != &other) {
      Clear();
      this->AppendAll(other);
    }
    return *this;
  }
  ~List() override { Clear(); }

  // ---- The common operations ----
  T* AddCopy(const T& element) override { return Link(new Node{nullptr, nullptr, element}, count); }
  T* AddCopyOrNew(const T* element) override {
    return element ? AddCopy(*element) : Link(new Node(), count);
  }
  // The element is moved into a node and the heap object deleted.
  T* AddOwned(T* element) override { return element ? Link(Adopt(element), count) : nullptr; }
  void Clear() override {
    while (head) {
      Node* next = head->next;
      delete head;
      head = next;
    }
    tail = nullptr;
    count = 0;
    cursor_ = nullptr;
  }
  bool RemoveAtIteration(IterationPosition& pos) override {
    Node* node = NodeAt(pos.current);
    if (!node) return false;
    delete Unlink(node, pos.current);
    Collection<T>::AdjustAfterRemoval(pos, pos.current);
    return true;
  }
  int32_t RemoveFirstN(int32_t n) override {
    n = Clamp(n);
    for (int32_t i = 0; i < n; i++) delete Unlink(head, 0);
    return n;
  }
  int32_t RemoveLastN(int32_t n) override {
    n = Clamp(n);
    for (int32_t i = 0; i < n; i++) delete Unlink(tail, count - 1);
    return n;
  }
  T* TryGetAt(const int32_t& index) const override {
    Node* node = NodeAt(index);
    return node ? &node->element : nullptr;
  }

  // ---- List operations ----
  T* InsertFirstCopyOrNew(const T* element) {
    return element ? InsertFirstCopy(*element) : Link(new Node(), 0);
  }
  T* InsertFirstCopy(const T& element) { return Link(new Node{nullptr, nullptr, element}, 0); }
  T* InsertFirstOwned(T* element) { return element ? Link(Adopt(element), 0) : nullptr; }
  void PrependAll(const Collection<T>& other) {
    int32_t before = count;
    this->AppendAll(other);
    if (count > before) RotateRight(count - before);
  }
  bool TakeAtIteration(T& out, IterationPosition& pos) {
    T* element = TryGetAt(pos.current);
    if (!element) return false;
    out = *element;
    return RemoveAtIteration(pos);
  }
  bool TakeAny(T& out) {
    if (count == 0) return false;
    int32_t index = RandomIndex(count);
    Node* node = NodeAt(index);
    out = node->element;
    delete Unlink(node, index);
    return true;
  }
  // Element n mod count becomes the first; nothing for fewer than 2 elements or n < 1.
  void RotateLeft(int32_t n) {
    if (count < 2 || n < 1) return;
    Rotate(n % count);
  }
  void RotateRight(int32_t n) {
    if (count < 2 || n < 1) return;
    Rotate((count - n % count) % count);
  }

 private:
  template <class V, class K>
  friend class HashTable;

  int32_t Clamp(int32_t n) const { return n < 0 ? 0 : n > count ? count : n; }

  static Node* Adopt(T* element) {
    Node* node = new Node{nullptr, nullptr, std::move(*element)};
    delete element;
    return node;
  }

  // The node at index, reached from the nearest of head, tail and the cursor.
  Node* NodeAt(int32_t index) const {
    return WalkToIndex<Node, &Node::next, &Node::previous>(head, tail, count, index, cursor_,
                                                           cursorIndex_);
  }

  // Links node in before the node at index (index count: at the end).
  T* Link(Node* node, int32_t index) {
    Node* after = index < count ? NodeAt(index) : nullptr;
    Node* before = after ? after->previous : tail;
    node->previous = before;
    node->next = after;
    (before ? before->next : head) = node;
    (after ? after->previous : tail) = node;
    if (cursor_ && cursorIndex_ >= index) cursorIndex_++;
    count++;
    return &node->element;
  }

  // Unlinks the node at index (-1: index unknown) and hands it back.
  Node* Unlink(Node* node, int32_t index) {
    (node->previous ? node->previous->next : head) = node->next;
    (node->next ? node->next->previous : tail) = node->previous;
    if (index < 0 || cursor_ == node) {
      cursor_ = nullptr;
    } else if (cursor_ && cursorIndex_ > index) {
      cursorIndex_--;
    }
    count--;
    return node;
  }

  // The node that holds element (hash entries are found this way from their chain).
  static Node* NodeOf(T* element) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    return reinterpret_cast<Node*>(reinterpret_cast<char*>(element) - offsetof(Node, element));
#pragma GCC diagnostic pop
  }

  void Rotate(int32_t k) {
    if (k == 0) return;
    Node* first = NodeAt(k);
    tail->next = head;
    head->previous = tail;
    tail = first->previous;
    tail->next = nullptr;
    first->previous = nullptr;
    head = first;
    cursor_ = nullptr;
  }

  mutable Node* cursor_ = nullptr;  // the node last reached by index, or null
  mutable int32_t cursorIndex_ = 0;
};
