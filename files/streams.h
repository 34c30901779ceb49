// Byte streams: the input and output interfaces that disk files and memory buffers implement,
// so code that only moves bytes does not care which one it gets.
#pragma once

#include <cstdint>

class String;

class InputStream {
 public:
  virtual ~InputStream() = default;

  // Reads exactly n bytes at the position and advances; anything less is a failure.
  virtual bool read(void* buffer, int32_t n) = 0;
  // Reads up to n bytes and advances; returns the count read, 0 on failure.
  virtual int32_t readSome(void* buffer, int32_t n) = 0;
  // Reads 8-bit text up to and including a zero byte into out (the zero not kept); the position
  // ends just after the zero. False, out unchanged, when no byte could be read; a stream that
  // ends without a zero gives the rest and true.
  virtual bool readTextA(String& out);
  // The same for 16-bit text ending in a zero unit.
  virtual bool readTextW(String& out);
  // The byte or 16-bit little-endian value at the position, which stays where it was.
  virtual bool peekByte(uint8_t& out);
  virtual bool peekWord(uint16_t& out);
  // As peekByte and peekWord, giving 0 when there is no value.
  virtual uint8_t peekByteValue();
  virtual uint16_t peekWordValue();
  // The byte, or 16-bit value, ending at the position (0 when too few bytes precede).
  virtual uint8_t byteBefore();
  virtual uint16_t wordBefore();
  // Moves the position by delta.
  virtual bool skip(int32_t delta) = 0;
  // The position; -1 when there is none.
  virtual int32_t tell() = 0;
  // Moves to an absolute position.
  virtual bool seek(int32_t offset) = 0;
  // Moves to offset bytes from the end (0: the end itself; negative: before it).
  virtual bool seekFromEnd(int32_t offset) = 0;
  // True when 0 <= position < size.
  virtual bool hasMore() = 0;

  // Reads n bytes at offset and returns to the former position whatever happens; fails without
  // reading when offset cannot be reached. n of 0 succeeds at once.
  bool readAt(void* buffer, int32_t n, int32_t offset);
};

class OutputStream {
 public:
  virtual ~OutputStream() = default;

  // Writes n bytes at the position and advances.
  virtual bool write(const void* buffer, int32_t n) = 0;
};
