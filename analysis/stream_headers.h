// The VBR headers of an MPEG audio stream's first frame, decoded once from their stored bytes:
// the Xing/Info header, the LAME-format tag that follows it (whatever encoder wrote it) and
// the VBRI header. The report, the checks and the JSON record all read these values.
#pragma once

#include <cstdint>
#include <string>

#include "analysis/mpeg_frame_header.h"

class FileWindow;

// The Xing/Info header: "Xing" (a VBR stream) or "Info" (CBR), flags, then the fields the
// flags announce. The frame and byte counts and the quality are read at their places in a
// header with every field (8, 12, 116), as the report shows them.
struct XingHeader {
  static constexpr int32_t kBytes = 120;
  int64_t offset = 0;      // of "Xing" or "Info"
  int64_t frameOffset = 0;  // of the frame that holds it
  int32_t frameLength = 0;
  char id[5] = {};          // "Xing" or "Info"
  uint32_t flags = 0;       // bit 0 frames, bit 1 bytes, bit 2 table of contents, bit 3 quality
  uint32_t frames = 0;
  uint32_t bytes = 0;
  uint32_t quality = 0;

  bool statesFrames() const { return (flags & 1) != 0; }
  bool statesBytes() const { return (flags & 2) != 0; }
  // Decodes the 120 stored bytes; false when they are not a Xing or Info header.
  bool decode(const uint8_t* stored);
};

// A replay gain word: bits 15-13 name, 12-10 originator, 9 sign (1 = negative), 8-0 the
// adjustment in tenths of a dB.
struct ReplayGain {
  uint32_t name = 0;
  uint32_t originator = 0;
  int32_t tenths = 0;  // signed

  void decode(uint32_t word);
  double decibels() const { return tenths / 10.0; }
};

// The 36-byte tag after a Xing/Info header in the format LAME defined (ffmpeg's encoder
// writes it too, with its own encoder string).
struct LameTag {
  static constexpr int32_t kBytes = 36;
  int64_t offset = 0;
  uint8_t encoder[9] = {};  // as stored, not terminated
  uint32_t revision = 0;       // byte 9, high nibble
  uint32_t bitRateMethod = 0;  // byte 9, low nibble
  uint32_t lowpassHz = 0;      // byte 10 × 100
  uint32_t peak = 0;           // bytes 11-14
  ReplayGain radioGain;        // bytes 15-16
  ReplayGain audiophileGain;   // bytes 17-18
  uint32_t encodingFlags = 0;  // byte 19: bits 4-7 nspsytune, safejoint, nogap next/previous
  uint32_t athType = 0;        // byte 19, low nibble
  uint32_t bitRate = 0;        // byte 20: kbps, 255 for 255 or more
  uint32_t delayStart = 0;     // 12 bits of bytes 21-22
  uint32_t delayEnd = 0;       // 12 bits of bytes 22-23
  uint32_t noiseShaping = 0;   // byte 24 bits 1-0
  uint32_t stereoMode = 0;     // byte 24 bits 4-2
  bool unwiseSettings = false;  // byte 24 bit 5
  uint32_t sourceRate = 0;     // byte 24 bits 7-6
  int32_t mp3GainSteps = 0;    // byte 25, signed: steps of 1.5 dB
  uint32_t surround = 0;       // bytes 26-27 bits 13-11
  uint32_t preset = 0;         // bytes 26-27 bits 10-0
  uint32_t musicLength = 0;    // bytes 28-31: from the Xing frame's start to the music's end
  uint32_t musicCrc = 0;       // bytes 32-33
  uint32_t tagCrc = 0;         // bytes 34-35: of the Xing frame up to here

  // Decodes the 36 stored bytes (any encoder string).
  void decode(const uint8_t* stored);
  // The encoder string up to its first NUL.
  std::string encoderText() const;
  // The tag LAME itself wrote: the encoder string begins with "LAME".
  bool byLame() const;
  // An encoder string of printable ASCII that starts with four letters: a LAME-format tag.
  bool looksLikeTag() const;
};

// The VBRI header, 36 bytes after the start of the frame that holds it: "VBRI", version,
// delay, quality, bytes, frames, then its table of contents.
struct VbriHeader {
  static constexpr int32_t kBytes = 26;
  static constexpr int32_t kFrameOffset = 36;
  int64_t offset = 0;
  int64_t frameOffset = 0;
  int32_t frameLength = 0;
  uint32_t version = 0;
  uint32_t delay = 0;
  uint32_t quality = 0;
  uint32_t bytes = 0;
  uint32_t frames = 0;
  uint32_t tocEntries = 0;

  bool decode(const uint8_t* stored);
};

// The offset of the Xing/Info header in frame: after the header and the side information
// (a CRC after the header is not allowed for).
int64_t XingOffsetIn(const MpegFrameHeader& frame);

// CRC-16 with the polynomial 0x8005, bits least significant first, from crc: the CRC of the
// LAME tag and of its music.
uint32_t LameCrc16(uint32_t crc, const uint8_t* bytes, int64_t n);
// The LameCrc16 of two runs of bytes one after the other, from the CRC of each (the second
// computed from 0) and the length of the second: for CRCs worked out side by side.
uint32_t LameCrc16Joined(uint32_t first, uint32_t second, int64_t secondBytes);
// CRC-16 with the polynomial 0x8005, most significant bit first, from crc (0xFFFF to start):
// the CRC of a protected frame.
uint32_t FrameCrc16(uint32_t crc, const uint8_t* bytes, int64_t n);
