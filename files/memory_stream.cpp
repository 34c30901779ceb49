/*
 * Reads and writes bytes in memory at one position that both directions share, so reading back
 * what was just written needs a seek first. The reading half reaches its bytes only through
 * bytes() and byteCount(), which lets the same checks serve a growing String and a fixed block.
 * The peeking calls and those for the bytes before the position leave it where it is.
 */
#include "files/memory_stream.h"

#include <cstring>

#include "core/byte_order.h"
#include "core/fatal.h"

namespace {

constexpr int32_t kSpareBytes = 4096;
constexpr int32_t kLargest = 2147483647;

// Makes string hold at least bytes bytes of room (plus the terminator), keeping its content.
void Reallocate(String& string, int32_t room) {
  // The two extra bytes hold a zero terminator wide enough for 8-bit and 16-bit text; capacity
  // counts them, length does not. The block may move, so earlier pointers into it are dead
  // afterwards.
  string.data = static_cast<char*>(ReallocOrDie(string.data, static_cast<size_t>(room) + 2));
  string.capacity = room + 2;
  string.data[string.length] = 0;
  string.data[string.length + 1] = 0;
}

}  // namespace

void MemoryStream::reserve(int32_t bytes) {
  if (bytes > 0 && bytes + 2 > buffer_.capacity) Reallocate(buffer_, bytes);
}

bool MemoryReader::read(void* buffer, int32_t n) {
  if (n == 0) return true;
  if (n < 0 || buffer == nullptr) return false;
  const int32_t available = byteCount() - position_;
  if (available >= n) {
    memcpy(buffer, bytes() + position_, n);
    position_ += n;
    return true;
  }
  if (available > 0) memcpy(buffer, bytes() + position_, available);
  // The zeros keep a caller that ignores the result from using what its buffer held before.
  memset(static_cast<char*>(buffer) + available, 0, n - available);
  position_ = byteCount();
  return false;
}

int32_t MemoryReader::readSome(void* buffer, int32_t n) {
  if (n <= 0 || buffer == nullptr) return 0;
  int32_t count = byteCount() - position_;
  if (count > n) count = n;
  // The count is negative when the content was shortened through buffer() to less than the
  // position.
  if (count <= 0) return 0;
  memcpy(buffer, bytes() + position_, count);
  position_ += count;
  return count;
}

bool MemoryReader::peekByte(uint8_t& out) {
  if (position_ >= byteCount()) return false;
  out = static_cast<uint8_t>(bytes()[position_]);
  return true;
}

bool MemoryReader::peekWord(uint16_t& out) {
  if (position_ + 2 > byteCount()) return false;
  const auto* at = reinterpret_cast<const uint8_t*>(bytes() + position_);
  // The low byte comes first: 34 12 in hex gives 0x1234.
  out = LittleEndian16(at);
  return true;
}

uint8_t MemoryReader::peekByteValue() {
  uint8_t value = 0;
  // A result of 0 can be a zero byte or the end; peekByte tells them apart.
  return peekByte(value) ? value : 0;
}

uint16_t MemoryReader::peekWordValue() {
  uint16_t value = 0;
  return peekWord(value) ? value : 0;
}

uint8_t MemoryReader::byteBefore() {
  if (position_ < 1) return 0;
  return static_cast<uint8_t>(bytes()[position_ - 1]);
}

uint16_t MemoryReader::wordBefore() {
  if (position_ < 2) return 0;
  const auto* at = reinterpret_cast<const uint8_t*>(bytes() + position_ - 2);
  return LittleEndian16(at);
}

bool MemoryReader::skip(int32_t delta) {
  // A sum too large for 32 bits turns negative in the cast, and seek refuses it: 10 + 2147483647
  // becomes -2147483639.
  return seek(static_cast<int32_t>(static_cast<int64_t>(position_) + delta));
}

bool MemoryReader::seek(int32_t offset) {
  if (offset < 0 || offset > byteCount()) return false;
  position_ = offset;
  return true;
}

bool MemoryReader::seekFromEnd(int32_t offset) {
  // Offsets are normally zero or negative: -4 in 100 bytes leads to 96.
  const int64_t target = static_cast<int64_t>(byteCount()) + offset;
  if (target < 0 || target > byteCount()) return false;
  position_ = static_cast<int32_t>(target);
  return true;
}

bool MemoryReader::hasMore() {
  return position_ >= 0 && position_ < byteCount();
}

bool MemoryStream::write(const void* buffer, int32_t n) {
  if (n == 0) return true;
  if (n < 0 || buffer == nullptr) return false;
  int64_t end = static_cast<int64_t>(position_) + n;
  // Leaves room for the spare bytes and the terminator below the 32-bit limit, so the sizes
  // computed further down fit.
  if (end > kLargest - kSpareBytes - 2) return false;
  const char* source = static_cast<const char*>(buffer);
  // Bytes taken from the stream's own buffer must survive its reallocation.
  bool own =
      buffer_.data != nullptr && source >= buffer_.data && source < buffer_.data + buffer_.capacity;
  int64_t sourceOffset = own ? source - buffer_.data : 0;
  if (end > buffer_.length) {
    if (end + 2 > buffer_.capacity) {
      // Geometric growth (half again, at least 4,096 bytes to spare), so that many small
      // writes cost linear time and not quadratic.
      int64_t room = end + kSpareBytes;
      // With capacity 100000 and end 100001, room is 104097 and grown is 150000, so grown is used;
      // with capacity 1000 the spare bytes decide.
      const int64_t grown = static_cast<int64_t>(buffer_.capacity) + buffer_.capacity / 2;
      if (grown > room) room = grown < kLargest - 2 ? grown : kLargest - 2;
      Reallocate(buffer_, static_cast<int32_t>(room));
    }
    buffer_.length = static_cast<int32_t>(end);
    buffer_.data[end] = 0;
    buffer_.data[end + 1] = 0;
  }
  if (own) source = buffer_.data + sourceOffset;
  // Source and target can overlap when the bytes come from this same buffer.
  memmove(buffer_.data + position_, source, n);
  position_ = static_cast<int32_t>(end);
  return true;
}
