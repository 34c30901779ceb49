// Chunk navigation in a RIFF file: descending into chunks by identifier, ascending out of them
// and reading from the current position, over any input stream.
#pragma once

#include <cstdint>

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
  bool moveTo(int64_t offset);
  bool readHeader(RiffChunk& chunk);

  InputStream& file_;
  int64_t position_ = 0;
};
