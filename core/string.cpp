// String: buffer management, assignment and appending.
#include "core/string.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/fatal.h"
#include "core/string_internal.h"

const char kEmptyTextA[1] = {0};
const char16_t kEmptyTextW[1] = {0};
const char kBlanksA[] = " \r\n\t";
const char16_t kBlanksW[] = u" \r\n\t";

namespace {

constexpr int64_t kMaxBytes = 2147483647 - 2;  // the largest length that leaves room for zeros

// Capacity for n bytes when the exact-ish rule applies (SetLength, TrySetLength).
int64_t SettledCapacity(int64_t n) {
  // The spare room never exceeds 1024 bytes, so a buffer sized here is not seen as oversized by
  // Resize at the same length. For example, 10 gives 12, 100 gives 140 and 20000 gives 21024.
  if (n <= 63) return n + 2;
  if (n < 16384) return n + 40;
  return n + 1024;
}

// Capacity for n bytes when a buffer grows by editing: roughly doubling.
int64_t GrowthCapacity(int64_t n) {
  // 100 bytes get 214 and 5000 get 10096. The 64-bit type keeps the doubling from overflowing
  // before ClampCapacity sees it.
  int64_t k = n < 128 ? 14 : n < 4096 ? 48 : n < 16384 ? 96 : 2048;
  return 2 * n + k;
}

int64_t ClampCapacity(int64_t wanted, int64_t n) {
  // Spare room is given up before the request fails: 1500000000 bytes growing would want
  // 3000002048, which is cut to 2147483647. Only when n and its two zeros cannot fit is it fatal.
  if (wanted <= 2147483647) return wanted;
  if (n + 2 <= 2147483647) return 2147483647;
  RaiseOutOfMemory(static_cast<size_t>(wanted));
}

}  // namespace

bool OverlapsBuffer(const String& s, const void* text) {
  auto p = static_cast<const char*>(text);
  // Tests against capacity, not length, so a pointer to the terminator or into the spare room also
  // counts as inside.
  return s.data != nullptr && p >= s.data && p < s.data + s.capacity;
}

int32_t TextLength16(const char16_t* text, int32_t max) {
  if (text == nullptr) return 0;
  int32_t n = 0;
  while (n < max && text[n] != 0) ++n;
  return n;
}

// ---- Memory primitives ----

char* String::Resize(int32_t n, bool fatal) {
  if (n <= 0) {
    Clear();
    return nullptr;
  }
  // Reallocates when n does not fit or when more than 1024 bytes would lie idle. With capacity
  // 5000, length 3976 keeps the buffer and 3975 shrinks it to 4015. An empty string has capacity
  // 0, so it always allocates here.
  if (capacity - 2 < n || n < capacity - 1024) {
    int64_t wanted = ClampCapacity(SettledCapacity(n), n);
    void* p = TryRealloc(data, static_cast<size_t>(wanted));
    if (p == nullptr) {
      if (fatal) RaiseOutOfMemory(static_cast<size_t>(wanted));
      // No field has been written yet, which is what lets TrySetLength leave the string as it was.
      return nullptr;
    }
    data = static_cast<char*>(p);
    capacity = static_cast<int32_t>(wanted);
  }
  length = n;
  data[n] = 0;
  data[n + 1] = 0;
  return data;
}

char* String::SetLength(int32_t n) {
  return Resize(n, true);
}

char* String::TrySetLength(int32_t n) {
  return Resize(n, false);
}

char* String::SetExactLength(int32_t n) {
  if (n <= 0) {
    Clear();
    return nullptr;
  }
  if (n > kMaxBytes) RaiseOutOfMemory(static_cast<size_t>(n) + 2);
  // Any difference reallocates, a smaller size included, so no spare room survives.
  if (capacity != n + 2) {
    void* p = TryRealloc(data, static_cast<size_t>(n) + 2);
    if (p == nullptr) RaiseOutOfMemory(static_cast<size_t>(n) + 2);
    data = static_cast<char*>(p);
    capacity = n + 2;
  }
  length = n;
  data[n] = 0;
  data[n + 1] = 0;
  return data;
}

// Makes room for n bytes when they do not fit, growing by the doubling rule.
bool String::Grow(int32_t n) {
  if (capacity - 2 >= n) return true;
  int64_t wanted = ClampCapacity(GrowthCapacity(n), n);
  void* p = TryRealloc(data, static_cast<size_t>(wanted));
  if (p == nullptr) RaiseOutOfMemory(static_cast<size_t>(wanted));
  data = static_cast<char*>(p);
  capacity = static_cast<int32_t>(wanted);
  return true;
}

bool String::Splice(int32_t pos, int32_t removeBytes, int32_t insertBytes) {
  if (pos < 0 || pos > length) return false;
  // With something to remove, inserting nothing is fine; without it, at least one byte must be
  // inserted.
  if (removeBytes > 0 && insertBytes < 0) return false;
  if (removeBytes <= 0 && insertBytes < 1) return false;
  if (removeBytes < 0) removeBytes = 0;
  // Callers rely on this clamp to say "everything from pos" by passing kToTerminator.
  if (removeBytes > length - pos) removeBytes = length - pos;
  int64_t n = int64_t{length} - removeBytes + insertBytes;
  if (n > kMaxBytes) RaiseOutOfMemory(static_cast<size_t>(n) + 2);
  int32_t tail = length - pos - removeBytes;
  // Must come before the tail moves, as its new place can lie beyond the old capacity. Length 10,
  // pos 4, removing 2 and inserting 5 gives n = 13 and moves a tail of 4 bytes from 6 to 9.
  if (n > length) Grow(static_cast<int32_t>(n));
  if (tail > 0 && removeBytes != insertBytes) {
    std::memmove(data + pos + insertBytes, data + pos + removeBytes, static_cast<size_t>(tail));
  }
  // A cut that reaches the end has no tail and skips this, so the capacity is kept for later text.
  // A tail also means n is at least 1, so Resize does not free the buffer here.
  if (n < length && tail > 0) {
    // Removing in the middle gives spare room back by the settled rule.
    Resize(static_cast<int32_t>(n), true);
    return true;
  }
  if (data == nullptr) return true;  // nothing was there and nothing was added
  length = static_cast<int32_t>(n);
  data[length] = 0;
  data[length + 1] = 0;
  return true;
}

bool String::ReplaceBytes(int32_t pos, int32_t removeBytes, const void* text, int32_t textBytes) {
  if (text == nullptr || textBytes < 0) textBytes = 0;
  if (textBytes > 0 && OverlapsBuffer(*this, text)) {
    // The text lives in this buffer, which the splice may move or overwrite: copy it first.
    String copy(static_cast<const char*>(text), textBytes);
    // Recurses once only: the copy has its own buffer and cannot overlap this one.
    return ReplaceBytes(pos, removeBytes, copy.data, textBytes);
  }
  if (!Splice(pos, removeBytes, textBytes)) return false;
  if (textBytes > 0) std::memcpy(data + pos, text, static_cast<size_t>(textBytes));
  return true;
}

bool String::ReplaceW(int32_t pos, int32_t removeCount, const char16_t* text, int32_t count) {
  if (count == kToTerminator) count = TextLength16(text, kToTerminator);
  if (pos < 0 || pos > CountW()) return false;
  // Doubling kToTerminator would overflow 32 bits, so the product is made in 64 bits and capped at
  // kToTerminator, which Splice then clamps to the rest of the string.
  int64_t removeBytes = removeCount == kToTerminator ? kToTerminator : int64_t{removeCount} * 2;
  if (removeBytes > kToTerminator) removeBytes = kToTerminator;
  // Large negative counts collapse to -1 so that they stay negative through the narrowing cast
  // below.
  if (removeBytes < -1) removeBytes = -1;
  int64_t insertBytes = int64_t{count} * 2;
  if (insertBytes > kMaxBytes) RaiseOutOfMemory(static_cast<size_t>(insertBytes));
  if (insertBytes < -1) insertBytes = -1;
  return ReplaceBytes(pos * 2, static_cast<int32_t>(removeBytes), text,
                      static_cast<int32_t>(insertBytes));
}

void String::Adopt(void* buffer, int32_t bytes) {
  Clear();
  if (bytes < 1) {
    std::free(buffer);
    return;
  }
  if (bytes > kMaxBytes) RaiseOutOfMemory(static_cast<size_t>(bytes) + 2);
  void* p = TryRealloc(buffer, static_cast<size_t>(bytes) + 2);
  if (p == nullptr) RaiseOutOfMemory(static_cast<size_t>(bytes) + 2);
  data = static_cast<char*>(p);
  length = bytes;
  capacity = bytes + 2;
  data[bytes] = 0;
  data[bytes + 1] = 0;
}

void String::MoveFrom(String& other) {
  // Without this test, Clear would free the very buffer about to be taken.
  if (&other == this) return;
  Clear();
  data = other.data;
  length = other.length;
  capacity = other.capacity;
  // Ownership must end here, or both destructors would free the same buffer.
  other.data = nullptr;
  other.length = 0;
  other.capacity = 0;
}

void String::Clear() {
  std::free(data);
  data = nullptr;
  length = 0;
  capacity = 0;
}

// ---- Assignment ----

void String::AssignA(const char* text, int32_t bytes) {
  if (bytes == kToTerminator) bytes = text ? static_cast<int32_t>(std::strlen(text)) : 0;
  if (text == nullptr || bytes <= 0) {
    Clear();
    return;
  }
  // Goes through ReplaceBytes so that text may point into this string and an existing buffer that
  // is large enough is reused.
  ReplaceBytes(0, length, text, bytes);
}

void String::AssignA(const String& other) {
  if (&other != this) AssignA(other.data, other.length);
}

void String::AssignBoundedA(const char* text, int32_t max) {
  if (text == nullptr || max <= 0) {
    Clear();
    return;
  }
  // The search stops at max, so text needs no terminator as long as max bytes can be read.
  auto zero = static_cast<const char*>(std::memchr(text, 0, static_cast<size_t>(max)));
  AssignA(text, zero != nullptr ? static_cast<int32_t>(zero - text) : max);
}

void String::AssignW(const char16_t* text, int32_t count) {
  if (count == kToTerminator) count = TextLength16(text, kToTerminator);
  if (text == nullptr || count <= 0) {
    Clear();
    return;
  }
  // Removing up to kToTerminator, not CountW() characters, also clears an odd trailing byte.
  ReplaceW(0, kToTerminator, text, count);
}

void String::AssignSwappedW(const char16_t* text, int32_t count) {
  AssignW(text, count);
  SwapBytes();
}

void String::AssignExact(const String& other) {
  if (&other == this) {
    SetExactLength(length);
    return;
  }
  AssignExactA(other.data, other.length);
}

void String::AssignExactA(const char* text, int32_t bytes) {
  if (bytes == kToTerminator) bytes = text ? static_cast<int32_t>(std::strlen(text)) : 0;
  if (text == nullptr || bytes <= 0) {
    Clear();
    return;
  }
  if (OverlapsBuffer(*this, text)) {
    // The text moves to the front before SetExactLength, which may shrink or relocate the buffer
    // it lives in. The two ranges can overlap, hence memmove.
    std::memmove(data, text, static_cast<size_t>(bytes));
    SetExactLength(bytes);
    return;
  }
  SetExactLength(bytes);
  std::memcpy(data, text, static_cast<size_t>(bytes));
}

void String::AssignConcatA(const char* const* list) {
  int64_t total = 0;
  bool overlaps = false;
  for (const char* const* p = list; p && *p; ++p) {
    total += static_cast<int64_t>(std::strlen(*p));
    overlaps = overlaps || OverlapsBuffer(*this, *p);
  }
  if (total > kMaxBytes) RaiseOutOfMemory(static_cast<size_t>(total));
  // Also covers a null list, which is why the copying loop below can read the list without testing
  // it.
  if (total == 0) {
    Clear();
    return;
  }
  // Writing the first pieces could destroy later ones that lie in this buffer. The temporary
  // starts without a buffer, so its own call finds no overlap and the recursion ends there.
  if (overlaps) {
    String built;
    built.AssignConcatA(list);
    MoveFrom(built);
    return;
  }
  if (capacity - 2 < total) {
    // Leaves room for text appended later, as the report builders do.
    int64_t wanted = ClampCapacity(total + 1024, total);
    void* p = TryRealloc(data, static_cast<size_t>(wanted));
    if (p == nullptr) RaiseOutOfMemory(static_cast<size_t>(wanted));
    data = static_cast<char*>(p);
    capacity = static_cast<int32_t>(wanted);
  }
  int32_t at = 0;
  for (const char* const* p = list; *p; ++p) {
    size_t n = std::strlen(*p);
    std::memcpy(data + at, *p, n);
    at += static_cast<int32_t>(n);
  }
  length = at;
  data[at] = 0;
  data[at + 1] = 0;
}

void String::NarrowFromW(const String& wide) {
  if (&wide == this) {
    NarrowInPlace();
    return;
  }
  int32_t n = wide.CountW();
  if (n == 0) {
    Clear();
    return;
  }
  // Replaces the whole old content, so no tail has to be moved and n bytes are ready to be filled.
  Splice(0, length, n);
  for (int32_t i = 0; i < n; ++i) data[i] = wide.data[2 * i];
}

void String::NarrowInPlace() {
  int32_t n = CountW();
  // Going upwards works in place because the read position 2 * i is never behind the write
  // position i.
  for (int32_t i = 0; i < n; ++i) data[i] = data[2 * i];
  // Drops the freed half together with an odd trailing byte: length 7 gives n = 3 and drops 4.
  DropTailBytes(length - n);
}

void String::WidenInPlace() {
  int32_t n = length;
  if (n <= 0) return;
  Splice(length, 0, n);
  // Runs from the end so that each byte is read before a wider unit covers it: with n = 3, byte 2
  // goes to 4 and 5, then byte 1 to 2 and 3. Splice has already doubled length, so the loop needs
  // the saved n.
  for (int32_t i = n - 1; i >= 0; --i) {
    data[2 * i] = data[i];
    data[2 * i + 1] = 0;
  }
}

void String::SwapBytes() {
  // The bound leaves an odd last byte where it is.
  for (int32_t i = 0; i + 1 < length; i += 2) {
    char c = data[i];
    data[i] = data[i + 1];
    data[i + 1] = c;
  }
}

// ---- Appending ----

void String::AppendA(const char* text, int32_t bytes) {
  if (bytes == kToTerminator) bytes = text ? static_cast<int32_t>(std::strlen(text)) : 0;
  ReplaceBytes(length, 0, text, bytes);
}

void String::AppendA(const String& other) {
  ReplaceBytes(length, 0, other.data, other.length);
}

void String::AppendW(const char16_t* text, int32_t count) {
  ReplaceW(CountW(), 0, text, count);
}

void String::AppendW(const String& other) {
  ReplaceW(CountW(), 0, other.DataW(), other.CountW());
}

void String::AppendCharW(char16_t ch) {
  ReplaceW(CountW(), 0, &ch, 1);
}

void String::AppendIntA(int32_t value) {
  // The longest value, -2147483648, takes 11 characters and a terminator.
  char digits[16];
  int n = std::snprintf(digits, sizeof digits, "%d", static_cast<int>(value));
  AppendA(digits, n);
}

void String::AppendListArrayW(const char16_t* const* list) {
  int64_t total = 0;
  bool overlaps = false;
  for (const char16_t* const* p = list; p && *p; ++p) {
    total += TextLength16(*p, kToTerminator);
    overlaps = overlaps || OverlapsBuffer(*this, *p);
  }
  if (total == 0) return;
  if (total * 2 > kMaxBytes) RaiseOutOfMemory(static_cast<size_t>(total) * 2);
  // The Splice below may move the buffer and leave such pieces dangling, so they are joined
  // elsewhere first and then appended as one text.
  if (overlaps) {
    String joined;
    joined.AppendListArrayW(list);
    AppendW(joined);
    return;
  }
  int32_t at = CountW() * 2;
  // Opens the whole gap at once. The lengths measured again in the loop add up to it exactly,
  // because no piece lies in this buffer.
  Splice(at, 0, static_cast<int32_t>(total * 2));
  for (const char16_t* const* p = list; *p; ++p) {
    int32_t n = TextLength16(*p, kToTerminator) * 2;
    std::memcpy(data + at, *p, static_cast<size_t>(n));
    at += n;
  }
}
