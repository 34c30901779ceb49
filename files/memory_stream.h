// A byte stream over a String buffer, readable and writable.
#pragma once

#include <cstdint>

#include "core/string.h"
#include "files/streams.h"

class MemoryStream : public InputStream, public OutputStream {
 public:
  MemoryStream() = default;

  // Makes room for bytes bytes in advance; the content stays.
  void reserve(int32_t bytes);
  // The bytes written so far (or given with buffer()); reading and writing work on them.
  String& buffer() { return buffer_; }
  const String& buffer() const { return buffer_; }
  int32_t size() const { return buffer_.length; }

  bool read(void* buffer, int32_t n) override;
  int32_t readSome(void* buffer, int32_t n) override;
  bool peekByte(uint8_t& out) override;
  bool peekWord(uint16_t& out) override;
  uint8_t peekByteValue() override;
  uint16_t peekWordValue() override;
  uint8_t byteBefore() override;
  uint16_t wordBefore() override;
  bool skip(int32_t delta) override;
  int32_t tell() override { return position_; }
  // Accepts 0 <= offset <= size; otherwise fails with the position unchanged.
  bool seek(int32_t offset) override;
  bool seekFromEnd(int32_t offset) override;
  bool hasMore() override;

  // Writes at the position, overwriting what is there; the buffer grows when the position
  // passes its end (with 4,096 bytes to spare). A negative count or a missing buffer fails.
  bool write(const void* buffer, int32_t n) override;

 private:
  int32_t position_ = 0;
  String buffer_;
};
