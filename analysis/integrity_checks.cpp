// The checks of the Xing/Info header and the LAME tag against the audio the walk found.
#include <cstring>

#include "analysis/byte_fields.h"
#include "analysis/file_window.h"
#include "analysis/mp3_analysis.h"

namespace {

// CRC-16 with the polynomial 0x8005, bits taken least significant first, starting at 0: the
// CRC of the LAME tag and of its music.
struct Crc16Table {
  uint16_t values[256];
  constexpr Crc16Table() : values() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t crc = i;
      for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
      values[i] = static_cast<uint16_t>(crc);
    }
  }
};
constexpr Crc16Table kCrc16;

uint32_t Crc16(uint32_t crc, const uint8_t* bytes, int64_t n) {
  for (int64_t i = 0; i < n; ++i) crc = (crc >> 8) ^ kCrc16.values[(crc ^ bytes[i]) & 0xFF];
  return crc;
}

// The CRC of [from, to) read through the window in pieces; false when a read fails.
bool CrcOfRange(FileWindow& file, int64_t from, int64_t to, uint32_t& crc) {
  constexpr int32_t kPiece = 1 << 16;
  crc = 0;
  while (from < to) {
    const int32_t n = to - from < kPiece ? static_cast<int32_t>(to - from) : kPiece;
    const uint8_t* bytes = file.bytesAt(from, n);
    if (bytes == nullptr) return false;
    crc = Crc16(crc, bytes, n);
    from += n;
  }
  return true;
}

}  // namespace

void Mp3Analysis::checkHeaders(FileWindow& file) {
  integrity.checked = true;
  if (hasXingHeader) {
    // Flags: bit 0 the frame count is there, bit 1 the byte count.
    const uint32_t flags = BigEndian32(xingHeader + 4);
    integrity.framesChecked = (flags & 1) != 0;
    integrity.bytesChecked = (flags & 3) == 3;
    const int64_t end = lastFrameEnd < fileSize ? lastFrameEnd : fileSize;
    integrity.bytesFound = end - integrity.xingFrameOffset;
  }
  if (hasLameTag) {
    // The tag's CRC covers the Xing frame up to the CRC itself, the last two bytes of the tag.
    integrity.tagCrcChecked = CrcOfRange(file, integrity.xingFrameOffset, lameOffset + 34,
                                         integrity.tagCrcComputed);
    // The music is the audio after the Xing frame; its length counts the Xing frame too.
    const uint32_t musicLength = BigEndian32(lameTag + 28);
    const int64_t musicStart = integrity.xingFrameOffset + integrity.xingFrameLength;
    const int64_t musicEnd = integrity.xingFrameOffset + musicLength;
    // A length of 0 (or less than the Xing frame) states nothing to check.
    if (musicLength != 0 && musicEnd >= musicStart) {
      integrity.musicShort = musicEnd > fileSize;
      integrity.musicCrcChecked = !integrity.musicShort &&
                                  CrcOfRange(file, musicStart, musicEnd, integrity.musicCrcComputed);
    }
  }
  // A VBRI header (36 bytes after the first frame's start) is the other form of VBR header.
  const uint8_t* vbri = hasFirstFrame ? file.bytesAt(firstFrame.offset + 36, 4) : nullptr;
  const bool hasVbri = vbri != nullptr && std::memcmp(vbri, "VBRI", 4) == 0;
  integrity.vbrHeaderMissing =
      validFrames() > 0 && minBitRate != maxBitRate && !hasXingHeader && !hasVbri;
}
