#include "encoder/riff_reader.h"

#include <climits>
#include <cstring>

#include "core/byte_order.h"
#include "platform/stop_request.h"

namespace {

constexpr uint32_t kRiff = FourCC("RIFF");
constexpr int32_t kHeaderBytes = 8;
constexpr int64_t kNoLimit = INT64_MAX;

int64_t EndOf(const RiffChunk& chunk) {
  return chunk.dataOffset + chunk.size + (chunk.size & 1);
}

}  // namespace

int32_t RiffReader::rewind() {
  begin_ = end_ = 0;
  if (!file_.seek(0)) return kRiffCannotSeek;
  position_ = 0;
  return 0;
}

int32_t RiffReader::read(void* buffer, int32_t n) {
  auto* out = static_cast<uint8_t*>(buffer);
  int32_t done = 0;
  while (done < n) {
    if (buffered() == 0) {
      begin_ = end_ = 0;
      // Large reads go straight to the caller's buffer; small ones refill this one.
      if (n - done >= kBufferBytes) {
        const int32_t got = file_.readSome(out + done, n - done);
        if (got <= 0) break;
        done += got;
        continue;
      }
      char* data = buffer_.IsEmpty() ? buffer_.SetLength(kBufferBytes) : buffer_.data;
      const int32_t got = file_.readSome(data, kBufferBytes);
      if (got <= 0) break;
      end_ = got;
    }
    const int32_t take = n - done < buffered() ? n - done : buffered();
    std::memcpy(out + done, buffer_.data + begin_, take);
    begin_ += take;
    done += take;
  }
  position_ += done;
  return done;
}

bool RiffReader::moveTo(int64_t offset) {
  // Within the buffer (also back to bytes already passed) the move costs nothing.
  const int64_t delta = offset - position_;
  if (delta >= -begin_ && delta <= buffered()) {
    begin_ += static_cast<int32_t>(delta);
    position_ = offset;
    return true;
  }
  // Otherwise the stream moves from where its reading stopped, the end of the buffer, in
  // relative steps, so positions past 2 GiB stay reachable in 32-bit steps.
  int64_t streamPosition = position_ + buffered();
  begin_ = end_ = 0;
  while (streamPosition != offset) {
    const int64_t left = offset - streamPosition;
    const int32_t step = left > INT_MAX   ? INT_MAX
                         : left < INT_MIN ? INT_MIN
                                          : static_cast<int32_t>(left);
    if (!file_.skip(step)) {
      position_ = streamPosition;
      return false;
    }
    streamPosition += step;
  }
  position_ = offset;
  return true;
}

void RiffReader::skipEmptyChunks(int64_t limit) {
  // An empty chunk of identifier 0 ends where it begins, so each is passed over by itself
  // with the same result; zero-filled space holds nothing else.
  static const uint8_t kEmpty[kHeaderBytes] = {};
  while (buffered() >= kHeaderBytes && position_ + kHeaderBytes <= limit &&
         std::memcmp(buffer_.data + begin_, kEmpty, kHeaderBytes) == 0) {
    begin_ += kHeaderBytes;
    position_ += kHeaderBytes;
  }
}

bool RiffReader::readHeader(RiffChunk& chunk) {
  uint8_t header[kHeaderBytes];
  if (read(header, kHeaderBytes) != kHeaderBytes) return false;
  chunk.id = LittleEndian32(header);
  chunk.size = LittleEndian32(header + 4);
  chunk.formType = 0;
  chunk.dataOffset = position_;
  return true;
}

int32_t RiffReader::descendRiff(uint32_t formType, RiffChunk& chunk) {
  for (;;) {
    if (platform::StopRequested()) return kRiffChunkNotFound;
    skipEmptyChunks(kNoLimit);
    RiffChunk found;
    if (!readHeader(found)) return kRiffChunkNotFound;
    if (found.id == kRiff && found.size >= 4) {
      uint8_t type[4];
      if (read(type, 4) != 4) return kRiffChunkNotFound;
      found.formType = LittleEndian32(type);
      if (found.formType == formType) {
        chunk = found;
        return 0;
      }
    }
    if (!moveTo(EndOf(found))) return kRiffCannotSeek;
  }
}

int32_t RiffReader::descend(uint32_t id, const RiffChunk* parent, RiffChunk& chunk) {
  const int64_t limit = parent ? EndOf(*parent) : kNoLimit;
  for (;;) {
    if (platform::StopRequested()) return kRiffChunkNotFound;
    if (id != 0) skipEmptyChunks(limit);
    if (position_ + kHeaderBytes > limit) return kRiffChunkNotFound;
    RiffChunk found;
    if (!readHeader(found)) return kRiffChunkNotFound;
    if (found.id == id) {
      chunk = found;
      return 0;
    }
    if (!moveTo(EndOf(found))) return kRiffCannotSeek;
  }
}

int32_t RiffReader::ascend(const RiffChunk& chunk) {
  return moveTo(EndOf(chunk)) ? 0 : kRiffCannotSeek;
}
