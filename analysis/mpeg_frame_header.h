// One MPEG audio frame header as read from a stream, with the values its bit fields stand for.
#pragma once

#include <cstdint>

class FileWindow;
class InputStream;

// Field codes of the header (byte 1 to byte 3, bit 7 = most significant).
enum MpegVersion : int32_t { kMpeg25 = 0, kMpegReservedVersion = 1, kMpeg2 = 2, kMpeg1 = 3 };
enum MpegLayer : int32_t { kLayerReserved = 0, kLayer3 = 1, kLayer2 = 2, kLayer1 = 3 };
enum MpegChannelMode : int32_t { kStereo = 0, kJointStereo = 1, kDualChannel = 2, kMono = 3 };

// Names of the version and layer codes, as the change messages show them.
const char16_t* VersionNameW(int32_t version);
const char16_t* LayerNameW(int32_t layer);

struct MpegFrameHeader {
  int64_t offset = 0;     // file offset at which the header was read
  uint8_t bytes[4] = {};  // the header as stored; byte 0 is 0xFF for a valid one
  uint8_t crc[2] = {};    // the CRC that follows a protected header

  // Reads a header at the stream position and validates it. On success the stream stands after
  // the header and its CRC; on failure it is back at the start, or at its end when fewer than
  // four bytes were left.
  bool readHeader(InputStream& stream);
  // Reads and validates a header at offset of file (the CRC too when one follows).
  bool readHeaderAt(FileWindow& file, int64_t offset);
  // The validity test on the four header bytes.
  bool isValid() const;

  int32_t version() const { return (bytes[1] >> 3) & 3; }          // byte 1, bits 4-3
  int32_t layer() const { return (bytes[1] >> 1) & 3; }            // byte 1, bits 2-1
  bool hasCrc() const { return (bytes[1] & 1) == 0; }              // protection bit 0: CRC follows
  int32_t bitRateIndex() const { return bytes[2] >> 4; }           // byte 2, bits 7-4
  int32_t sampleRateIndex() const { return (bytes[2] >> 2) & 3; }  // byte 2, bits 3-2
  int32_t padding() const { return (bytes[2] >> 1) & 1; }          // byte 2, bit 1
  int32_t channelMode() const { return bytes[3] >> 6; }            // byte 3, bits 7-6
  bool copyright() const { return (bytes[3] & 0x08) != 0; }        // byte 3, bit 3
  bool original() const { return (bytes[3] & 0x04) != 0; }         // byte 3, bit 2
  int32_t emphasis() const { return bytes[3] & 3; }                // byte 3, bits 1-0

  // kbps; -1 for the free-format index 0, the invalid index 15 and reserved version or layer.
  int32_t bitRate() const;
  // Hz; -1 for index 3 and the reserved version.
  int32_t sampleRate() const;
  // Bytes from the first header byte to the next frame (CRC included); 0 without a sample rate.
  int32_t frameLength() const;
  int32_t samplesPerFrame() const;
};
