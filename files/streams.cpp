/*
 * Supplies the default text, peek and look-behind reads of a stream, built on the calls that each
 * implementation provides. They read ahead and then step back over the surplus, so they need a
 * stream that can move backwards.
 */
#include "files/streams.h"

#include <cstring>

#include "core/byte_order.h"
#include "core/string.h"

namespace {

constexpr int32_t kTextChunkA = 512;
constexpr int32_t kTextChunkW = 1024;

}  // namespace

bool InputStream::readTextA(String& out) {
  String text;
  char chunk[kTextChunkA];
  bool any = false;
  for (int32_t got; (got = readSome(chunk, kTextChunkA)) > 0;) {
    any = true;
    const void* zero = memchr(chunk, 0, got);
    if (zero != nullptr) {
      int32_t used = static_cast<int32_t>(static_cast<const char*>(zero) - chunk);
      text.AppendA(chunk, used);
      // With 16 bytes read and the zero at index 3, this moves by 3 + 1 - 16 = -12, to position 4.
      skip(used + 1 - got);  // back to just after the terminator
      break;
    }
    text.AppendA(chunk, got);
  }
  if (!any) return false;
  out.MoveFrom(text);
  return true;
}

bool InputStream::readTextW(String& out) {
  String text;  // the bytes read so far
  char chunk[kTextChunkW];
  int32_t scanned = 0;
  bool any = false;
  for (int32_t got; (got = readSome(chunk, kTextChunkW)) > 0;) {
    any = true;
    text.AppendA(chunk, got);
    // Steps by whole units from the start of the text, so zeros at bytes 1 and 2 belong to two
    // units and do not end it. A unit split between chunks waits here until its second byte
    // arrives.
    for (; scanned + 2 <= text.length; scanned += 2) {
      if (text.data[scanned] == 0 && text.data[scanned + 1] == 0) {
        skip(scanned + 2 - text.length);
        text.SetLength(scanned);
        out.MoveFrom(text);
        return true;
      }
    }
  }
  if (!any) return false;
  out.MoveFrom(text);
  return true;
}

bool InputStream::peekByte(uint8_t& out) {
  uint8_t value;
  if (!read(&value, 1)) return false;
  skip(-1);
  out = value;
  return true;
}

bool InputStream::peekWord(uint16_t& out) {
  int32_t start = tell();
  uint8_t bytes[2];
  if (!read(bytes, 2)) {
    seek(start);  // a partial read must not move the position either
    return false;
  }
  skip(-2);
  out = LittleEndian16(bytes);
  return true;
}

uint8_t InputStream::peekByteValue() {
  uint8_t value = 0;
  return peekByte(value) ? value : 0;
}

uint16_t InputStream::peekWordValue() {
  uint16_t value = 0;
  return peekWord(value) ? value : 0;
}

uint8_t InputStream::byteBefore() {
  uint8_t value = 0;
  // Stepping back and reading the byte again leaves the position where it began.
  if (tell() < 1 || !skip(-1)) return 0;
  return read(&value, 1) ? value : 0;
}

uint16_t InputStream::wordBefore() {
  uint8_t bytes[2];
  if (tell() < 2 || !skip(-2)) return 0;
  if (!read(bytes, 2)) return 0;
  return LittleEndian16(bytes);
}

bool InputStream::readAt(void* buffer, int32_t n, int32_t offset) {
  if (n == 0) return true;
  int32_t start = tell();
  if (!seek(offset)) return false;
  bool done = read(buffer, n);
  // Also needed after a failed read, which may have moved the position.
  seek(start);
  return done;
}
