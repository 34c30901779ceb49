// Byte streams over memory: MemoryStream over a String buffer, readable and writable, and
// MemoryView, read-only over bytes kept elsewhere. Both read alike: every read is checked
// against the bytes there are.
#pragma once

#include <cstdint>

#include "core/string.h"
#include "files/streams.h"

// The reading side shared by the streams over memory. A read with too few bytes left copies
// what there is, fills the rest of the buffer with zeros, moves to the end and fails.
class MemoryReader : public InputStream {
 public:
  int32_t size() const { return byteCount(); }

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

 protected:
  // The bytes the stream reads.
  virtual const char* bytes() const = 0;
  virtual int32_t byteCount() const = 0;

  int32_t position_ = 0;
};

class MemoryStream : public MemoryReader, public OutputStream {
 public:
  MemoryStream() = default;

  // Makes room for bytes bytes in advance; the content stays.
  void reserve(int32_t bytes);
  // The bytes written so far (or given with buffer()); reading and writing work on them.
  String& buffer() { return buffer_; }
  const String& buffer() const { return buffer_; }

  // Writes at the position, overwriting what is there; the buffer grows when the position
  // passes its end (with 4,096 bytes to spare). A negative count or a missing buffer fails.
  bool write(const void* buffer, int32_t n) override;

 private:
  const char* bytes() const override { return buffer_.data; }
  int32_t byteCount() const override { return buffer_.length; }

  String buffer_;
};

// A read-only stream over size bytes at data, which must outlive it.
class MemoryView : public MemoryReader {
 public:
  MemoryView(const char* data, int32_t size) : data_(data), size_(size > 0 ? size : 0) {}

  const char* data() const { return data_; }

 private:
  const char* bytes() const override { return data_; }
  int32_t byteCount() const override { return size_; }

  const char* data_;
  int32_t size_;
};
