// Chunk navigation in a RIFF file: descending into chunks by identifier, ascending out of them
// and reading from the current position, over any input stream. The stream is read through a
// buffer of the reader's own, so that a file of many small (or empty) chunks costs a few large
// reads, not one per chunk. A chunk search fails as if nothing were found once a stop was
// requested (platform/stop_request.h), so that a walk through a large damaged file ends
// promptly.
#pragma once

#include <cstdint>

#include "core/string.h"
#include "files/streams.h"

// The four-character code of a chunk identifier or form type, as it is stored.
constexpr uint32_t FourCC(const char (&text)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) |
         static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(text[3])) << 24;
}

// Result codes of the chunk operations (0 is success).
constexpr int32_t kRiffCannotRead = 259;
constexpr int32_t kRiffCannotSeek = 262;
constexpr int32_t kRiffChunkNotFound = 265;

struct RiffChunk {
  uint32_t id = 0;
  uint32_t size = 0;      // bytes of data, without the pad byte
  uint32_t formType = 0;  // RIFF and LIST chunks only
  int64_t dataOffset = 0;
};

class RiffReader {
 public:
  explicit RiffReader(InputStream& file) : file_(file) {}

  // Positions the reader at offset 0 of the file.
  int32_t rewind();
  // From the position, skips chunks until a "RIFF" chunk of formType; the position is then just
  // after its form type. Reaching the end of the file fails.
  int32_t descendRiff(uint32_t formType, RiffChunk& chunk);
  // From the position, skips chunks (each by its size and pad byte) until one called id; the
  // position is then at its data. The search stops at the end of parent, or at the end of the
  // file without one.
  int32_t descend(uint32_t id, const RiffChunk* parent, RiffChunk& chunk);
  // Moves the position to the end of chunk, past its pad byte.
  int32_t ascend(const RiffChunk& chunk);
  // Reads up to n bytes from the position, unlimited by any chunk; returns the count.
  int32_t read(void* buffer, int32_t n);

 private:
  static constexpr int32_t kBufferBytes = 65536;

  bool moveTo(int64_t offset);
  bool readHeader(RiffChunk& chunk);
  // Passes over the empty chunks of identifier 0 (zero bytes) that are buffered at the
  // position, as the search would one by one, without going past limit.
  void skipEmptyChunks(int64_t limit);
  int32_t buffered() const { return end_ - begin_; }

  InputStream& file_;
  int64_t position_ = 0;  // the reader's position in the file
  // buffer_[begin_, end_) holds the file's bytes from position_ on; bytes before begin_ are
  // those before position_, kept for moves back within the buffer.
  String buffer_;
  int32_t begin_ = 0;
  int32_t end_ = 0;
};
