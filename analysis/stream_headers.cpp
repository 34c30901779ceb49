/*
 * Turns the stored bytes of the Xing/Info, LAME and VBRI headers into plain fields, and computes
 * the CRC-16 of protected frames. XingOffsetIn gives the place from which a caller fetches the
 * bytes; the decode methods then read at fixed positions without a length argument, so the caller
 * must supply the full block. XingHeader and VbriHeader test their signature before they change a
 * field, while LameTag::decode accepts any bytes and leaves the judgement to byLame and
 * looksLikeTag.
 */
#include "analysis/stream_headers.h"

#include <cstring>

#include "analysis/byte_fields.h"

namespace {

// The tables of the frames' CRC-16 (polynomial 0x8005, most significant bit first), eight
// bytes at a time: table j gives the CRC of a byte followed by j zero bytes. The CRC of the
// eight bytes is the sum of the tables' values for each, its start value added to the first
// two, which takes eight lookups side by side instead of one after the other.
struct Crc16Tables {
  uint16_t direct[8][256];
  constexpr Crc16Tables() : direct() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t crc = i << 8;
      // Only bit 15 decides a step, so bits pushed above it may stay until the cast drops them:
      // for i = 1 the last step gives 0x18005, stored as 0x8005.
      for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? (crc << 1) ^ 0x8005 : crc << 1;
      direct[0][i] = static_cast<uint16_t>(crc);
    }
    for (int j = 1; j < 8; ++j) {
      for (uint32_t i = 0; i < 256; ++i) {
        const uint32_t before = direct[j - 1][i];
        // Appends one zero byte to the CRC in table j - 1, so the tables must be filled in rising
        // order of j.
        direct[j][i] = static_cast<uint16_t>(((before << 8) ^ direct[0][before >> 8]) & 0xFFFF);
      }
    }
  }
};
constexpr Crc16Tables kCrc16;

}  // namespace

uint32_t FrameCrc16(uint32_t crc, const uint8_t* bytes, int64_t n) {
  const auto& t = kCrc16.direct;
  int64_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const uint8_t* b = bytes + i;
    crc = t[7][b[0] ^ ((crc >> 8) & 0xFF)] ^ t[6][b[1] ^ (crc & 0xFF)] ^ t[5][b[2]] ^ t[4][b[3]] ^
          t[3][b[4]] ^ t[2][b[5]] ^ t[1][b[6]] ^ t[0][b[7]];
  }
  // Takes the last one to seven bytes singly; with n = 0 neither loop runs and crc comes back as
  // given.
  for (; i < n; ++i) crc = ((crc << 8) ^ t[0][((crc >> 8) ^ bytes[i]) & 0xFF]) & 0xFFFF;
  return crc;
}

int64_t XingOffsetIn(const MpegFrameHeader& frame) {
  const bool mono = frame.channelMode() == kMono;
  // Stereo MPEG-1 puts the header 36 bytes into the frame and mono 21; for the other versions it
  // is 21 and 13.
  const int32_t sideInfo = frame.version() == kMpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
  return frame.offset + 4 + sideInfo;
}

bool XingHeader::decode(const uint8_t* stored) {
  if (std::memcmp(stored, "Xing", 4) != 0 && std::memcmp(stored, "Info", 4) != 0) return false;
  std::memcpy(id, stored, 4);
  id[4] = 0;
  flags = BigEndian32(stored + 4);
  frames = BigEndian32(stored + 8);
  bytes = BigEndian32(stored + 12);
  quality = BigEndian32(stored + 116);
  return true;
}

void ReplayGain::decode(uint32_t word) {
  name = (word >> 13) & 7;
  originator = (word >> 10) & 7;
  const int32_t magnitude = static_cast<int32_t>(word & 0x1FF);
  // Sign and magnitude, not two's complement: 0x2E40 gives name 1, originator 3 and -64 tenths,
  // which is -6.4 dB.
  tenths = (word & 0x200) ? -magnitude : magnitude;
}

void LameTag::decode(const uint8_t* t) {
  std::memcpy(encoder, t, sizeof encoder);
  revision = t[9] >> 4;
  bitRateMethod = t[9] & 15;
  lowpassHz = t[10] * 100u;
  peak = BigEndian32(t + 11);
  radioGain.decode(BigEndian16(t + 15));
  audiophileGain.decode(BigEndian16(t + 17));
  encodingFlags = t[19] >> 4;
  athType = t[19] & 15;
  bitRate = t[20];
  // The two 12-bit delays share byte 22: bytes 0x24, 0x05, 0x4C give 576 at the start and 1356 at
  // the end.
  delayStart = t[21] * 16u + (t[22] >> 4);
  delayEnd = (t[22] & 15u) * 256 + t[23];
  noiseShaping = t[24] & 3;
  stereoMode = (t[24] >> 2) & 7;
  unwiseSettings = (t[24] & 0x20) != 0;
  sourceRate = t[24] >> 6;
  mp3GainSteps = static_cast<int8_t>(t[25]);
  surround = (BigEndian16(t + 26) >> 11) & 7;
  preset = BigEndian16(t + 26) & 0x7FF;
  musicLength = BigEndian32(t + 28);
  musicCrc = BigEndian16(t + 32);
  tagCrc = BigEndian16(t + 34);
}

std::string LameTag::encoderText() const {
  const void* nul = std::memchr(encoder, 0, sizeof encoder);
  const size_t n = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - encoder) : sizeof encoder;
  return std::string(reinterpret_cast<const char*>(encoder), n);
}

bool LameTag::byLame() const {
  return std::memcmp(encoder, "LAME", 4) == 0;
}

bool LameTag::looksLikeTag() const {
  for (int i = 0; i < 4; ++i) {
    const uint8_t c = encoder[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  }
  for (uint8_t c : encoder) {
    // NUL passes here because a shorter encoder string may be padded with it; the loop above has
    // already ruled it out for the first four bytes.
    if (c != 0 && (c < 0x20 || c > 0x7E)) return false;
  }
  return true;
}

bool VbriHeader::decode(const uint8_t* v) {
  if (std::memcmp(v, "VBRI", 4) != 0) return false;
  version = BigEndian16(v + 4);
  delay = BigEndian16(v + 6);
  quality = BigEndian16(v + 8);
  bytes = BigEndian32(v + 10);
  frames = BigEndian32(v + 14);
  tocEntries = BigEndian16(v + 18);
  return true;
}
