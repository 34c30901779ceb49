/*
 * Checks header decoding through readHeader on in-memory streams. A table of cases covers valid
 * headers of several versions and layers, then inputs that must be refused for one reason each,
 * comparing the decoded values and the final stream position. A second test starts away from
 * offset 0 and checks the CRC bytes and the fields of the last header byte.
 */
#include "analysis/mpeg_frame_header.h"

#include <gtest/gtest.h>

#include <string>

#include "files/memory_stream.h"

namespace {

// The numbers are expected for refused headers as well, because the accessors decode whatever
// bytes were stored.
struct HeaderCase {
  const char* name;
  std::string bytes;  // what the stream holds
  bool valid;
  int32_t bitRate, sampleRate, frameLength, samples;
  int32_t positionAfter;  // after the header (and CRC) when valid; where a failed read leaves it
};

// Building the string from single characters keeps zero bytes, which would end a C string.
std::string Bytes4(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  return std::string{static_cast<char>(b0), static_cast<char>(b1), static_cast<char>(b2),
                     static_cast<char>(b3)};
}

// Expected values from the ISO tables: length = 144000 x kbps / rate (+ padding) for Layer 2
// and MPEG-1 Layer 3, 72000 x ... for MPEG-2/2.5 Layer 3, 4 x (12000 x kbps / rate + padding)
// for Layer 1.
TEST(MpegFrameHeader, DecodesAndValidatesEveryField) {
  // The first case, traced: 0xFB holds version code 3, layer code 1 and a set protection bit, so
  // no CRC follows and the position is 4. In 0x90 the high half is bit-rate index 9, 128 kbps, and
  // the sample-rate index is 0, 44100 Hz. The length is 144000 × 128 / 44100 = 417.
  const HeaderCase cases[] = {
      {"MPEG-1 Layer 3 128 kbps 44.1 kHz", Bytes4(0xFF, 0xFB, 0x90, 0x00), true, 128, 44100, 417,
       1152, 4},
      {"the padding slot adds a byte", Bytes4(0xFF, 0xFB, 0x92, 0x00), true, 128, 44100, 418, 1152,
       4},
      {"MPEG-1 Layer 1 288 kbps", Bytes4(0xFF, 0xFF, 0x90, 0x00), true, 288, 44100, 312, 384, 4},
      {"Layer 1 padding adds four bytes", Bytes4(0xFF, 0xFF, 0x92, 0x00), true, 288, 44100, 316,
       384, 4},
      {"MPEG-1 Layer 2 160 kbps", Bytes4(0xFF, 0xFD, 0x90, 0x00), true, 160, 44100, 522, 1152, 4},
      {"MPEG-2 Layer 3 80 kbps 22.05 kHz", Bytes4(0xFF, 0xF3, 0x90, 0x00), true, 80, 22050, 261,
       576, 4},
      {"MPEG-2.5 Layer 3 80 kbps 11.025 kHz", Bytes4(0xFF, 0xE3, 0x90, 0x00), true, 80, 11025, 522,
       576, 4},
      {"MPEG-2 Layer 1 144 kbps", Bytes4(0xFF, 0xF7, 0x90, 0x00), true, 144, 22050, 312, 384, 4},
      {"MPEG-2 Layer 2 shares the Layer 3 rates", Bytes4(0xFF, 0xF5, 0x94, 0x00), true, 80, 24000,
       480, 1152, 4},
      {"emphasis 50/15 is allowed", Bytes4(0xFF, 0xFB, 0x90, 0x01), true, 128, 44100, 417, 1152, 4},
      {"a CRC follows the header", Bytes4(0xFF, 0xFA, 0x90, 0x00) + "cc", true, 128, 44100, 417,
       1152, 6},
      {"the CRC is cut off by the end", Bytes4(0xFF, 0xFA, 0x90, 0x00) + "c", false, 128, 44100,
       417, 1152, 0},
      {"free format (bit-rate index 0)", Bytes4(0xFF, 0xFB, 0x00, 0x00), false, -1, 44100, 0, 1152,
       0},
      {"bit-rate index 15", Bytes4(0xFF, 0xFB, 0xF0, 0x00), false, -1, 44100, 0, 1152, 0},
      {"sample-rate index 3", Bytes4(0xFF, 0xFB, 0x9C, 0x00), false, 128, -1, 0, 1152, 0},
      {"reserved version", Bytes4(0xFF, 0xEB, 0x90, 0x00), false, -1, -1, 0, 576, 0},
      {"reserved layer", Bytes4(0xFF, 0xF9, 0x90, 0x00), false, -1, 44100, 0, 0, 0},
      {"reserved emphasis", Bytes4(0xFF, 0xFB, 0x90, 0x02), false, 128, 44100, 417, 1152, 0},
      {"first byte not 0xFF", Bytes4(0xFE, 0xFB, 0x90, 0x00), false, 128, 44100, 417, 1152, 0},
      {"sync bits of byte 1 not all set", Bytes4(0xFF, 0xDB, 0x90, 0x00), false, 128, 44100, 417,
       1152, 0},
      {"three bytes left", std::string("\xFF\xFB\x90", 3), false, 128, 44100, 417, 1152, 3},
  };
  for (const HeaderCase& c : cases) {
    // Names the failing case in the output, since all cases share the same expectations.
    SCOPED_TRACE(c.name);
    MemoryStream stream;
    // The explicit size keeps the zero bytes of the headers in the stream.
    stream.buffer().AssignA(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
    MpegFrameHeader header;
    EXPECT_EQ(header.readHeader(stream), c.valid);
    EXPECT_EQ(header.offset, 0);
    // A refused header puts the stream back at 0, even when only the CRC is cut short. With three
    // bytes left it stays at 3.
    EXPECT_EQ(stream.tell(), c.positionAfter);
    // The three-byte case expects 128 here, so a short read must still store the bytes it got.
    EXPECT_EQ(header.bitRate(), c.bitRate);
    EXPECT_EQ(header.sampleRate(), c.sampleRate);
    // With a bit rate of -1 the formula has no meaningful result: free format at 44100 Hz would
    // give 144000 × -1 / 44100 = -3. The zero lengths in those rows are therefore not compared.
    if (c.bitRate > 0) {
      EXPECT_EQ(header.frameLength(), c.frameLength);
    }
    EXPECT_EQ(header.samplesPerFrame(), c.samples);
  }
}

TEST(MpegFrameHeader, ReadsAtTheStreamPosition) {
  MemoryStream stream;
  // Two bytes of filler put the header at offset 2, and 0xFA has a clear protection bit, so the
  // last two bytes are read as the CRC.
  const std::string bytes = "xy" + Bytes4(0xFF, 0xFA, 0x90, 0xCD) + "\x12\x34";
  stream.buffer().AssignA(bytes.data(), static_cast<int32_t>(bytes.size()));
  stream.seek(2);
  MpegFrameHeader header;
  // Fatal on failure, because the checks below depend on a complete read.
  ASSERT_TRUE(header.readHeader(stream));
  EXPECT_EQ(header.offset, 2);
  EXPECT_EQ(header.crc[0], 0x12);
  EXPECT_EQ(header.crc[1], 0x34);
  EXPECT_EQ(header.channelMode(), kMono);  // 0xCD: mode 3, copyright, original, emphasis 1
  EXPECT_TRUE(header.copyright());
  EXPECT_TRUE(header.original());
  EXPECT_EQ(header.emphasis(), 1);
}

}  // namespace
