#include "encoder/riff_reader.h"

#include <climits>

namespace {

constexpr uint32_t kRiff = FourCC("RIFF");
constexpr int32_t kHeaderBytes = 8;

uint32_t LoadU32(const uint8_t* p) {
  return p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

int64_t EndOf(const RiffChunk& chunk) {
  return chunk.dataOffset + chunk.size + (chunk.size & 1);
}

}  // namespace

int32_t RiffReader::rewind() {
  if (!file_.seek(0)) return kRiffCannotSeek;
  position_ = 0;
  return 0;
}

int32_t RiffReader::read(void* buffer, int32_t n) {
  int32_t done = 0;
  while (done < n) {
    int32_t got = file_.readSome(static_cast<uint8_t*>(buffer) + done, n - done);
    if (got <= 0) break;
    done += got;
  }
  position_ += done;
  return done;
}

bool RiffReader::moveTo(int64_t offset) {
  // Relative moves, so positions past 2 GiB stay reachable in 32-bit steps.
  while (position_ != offset) {
    int64_t delta = offset - position_;
    int32_t step = delta > INT_MAX   ? INT_MAX
                   : delta < INT_MIN ? INT_MIN
                                     : static_cast<int32_t>(delta);
    if (!file_.skip(step)) return false;
    position_ += step;
  }
  return true;
}

bool RiffReader::readHeader(RiffChunk& chunk) {
  uint8_t header[kHeaderBytes];
  if (read(header, kHeaderBytes) != kHeaderBytes) return false;
  chunk.id = LoadU32(header);
  chunk.size = LoadU32(header + 4);
  chunk.formType = 0;
  chunk.dataOffset = position_;
  return true;
}

int32_t RiffReader::descendRiff(uint32_t formType, RiffChunk& chunk) {
  for (;;) {
    RiffChunk found;
    if (!readHeader(found)) return kRiffChunkNotFound;
    if (found.id == kRiff && found.size >= 4) {
      uint8_t type[4];
      if (read(type, 4) != 4) return kRiffChunkNotFound;
      found.formType = LoadU32(type);
      if (found.formType == formType) {
        chunk = found;
        return 0;
      }
    }
    if (!moveTo(EndOf(found))) return kRiffCannotSeek;
  }
}

int32_t RiffReader::descend(uint32_t id, const RiffChunk* parent, RiffChunk& chunk) {
  for (;;) {
    if (parent && position_ + kHeaderBytes > EndOf(*parent)) return kRiffChunkNotFound;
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
