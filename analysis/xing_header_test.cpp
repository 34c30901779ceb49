// The Xing/Info header and LAME tag of the first frame, and their report sections.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/analysis_test_support.h"

using namespace analysis_test;

namespace {

// The expected offset is the 4-byte frame header plus the side information, whose size depends on
// MPEG version and channel count: 4 + 32 = 36 for MPEG-1 stereo, 4 + 17 = 21 for MPEG-1 mono and
// MPEG-2 stereo, 4 + 9 = 13 for MPEG-2 mono. With a CRC it is still 36: the two CRC bytes do not
// move the place looked at.
TEST(XingHeader, IsLookedForAfterTheSideInformationOfTheFirstFrame) {
  struct {
    const char* name;
    Mp3Shape spec;
    // Put before the encoded stream; offsets count from the start of the file, so 100 bytes here
    // turn 36 into 136.
    std::string prefix;
    int32_t offset;  // of the Xing header in the file
  } cases[] = {
      {"MPEG-1 stereo", {}, "", 36},
      {"MPEG-1 mono", {.mode = kMonoMode}, "", 21},
      {"MPEG-2 stereo", {.sampleRate = 22050, .kbps = 64}, "", 21},
      {"MPEG-2 mono", {.sampleRate = 22050, .mode = kMonoMode, .kbps = 64}, "", 13},
      {"MPEG-2.5 stereo", {.sampleRate = 11025, .kbps = 64}, "", 21},
      {"a CRC after the header is not allowed for", {.crc = true}, "", 36},
      {"the first frame after an ID3v2 tag", {}, Id3v2Tag(3, 0, 90), 136},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string mp3 = EncodeMp3(c.spec);
    Mp3Analysis analysis;
    ASSERT_TRUE(Scan(analysis, c.prefix + mp3));
    EXPECT_TRUE(analysis.hasXingHeader);
    EXPECT_TRUE(analysis.hasLameTag);
    EXPECT_EQ(analysis.xing.offset, c.offset);
    // The LAME tag follows the whole Xing header: 4 bytes of name, 4 of flags, 4 of frame count, 4
    // of byte count, 100 of seek table and 4 of quality make 120.
    EXPECT_EQ(analysis.lame.offset, c.offset + 120);
    // The frame that carries the header is left out of the count.
    EXPECT_EQ(analysis.frameCount, static_cast<int32_t>(FramesOf(mp3).size()) - 1);
  }
}

TEST(XingHeader, OnlyAWholeHeaderInTheFirstFrameCounts) {
  const std::string mp3 = EncodeMp3({});
  const int32_t n = static_cast<int32_t>(FramesOf(mp3).size());
  std::string noLame = mp3;
  // 156 is 36 + 120, the start of the LAME tag. The lower-case name must not be recognised, while
  // the Xing header before it stays whole.
  noLame.replace(156, 4, "lame");
  struct {
    const char* name;
    std::string bytes;
    bool xing, lame;
    // The cut at byte 150 falls inside the header, which runs from 36 to 156, so its frame counts
    // as audio. In the doubled file one Info frame of two is left out: 2n - 1.
    int32_t frames;
  } cases[] = {
      {"a header cut off by the end of the file: the frame counts", mp3.substr(0, 150), false,
       false, 1},
      {"an Info frame later in the file counts as audio", mp3 + mp3, true, true, 2 * n - 1},
      {"an Info header without a LAME tag", noLame, true, false, n - 1},
      {"no Info frame", EncodeMp3({.infoFrame = false}), false, false,
       static_cast<int32_t>(FramesOf(EncodeMp3({.infoFrame = false})).size())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Mp3Analysis analysis;
    ASSERT_TRUE(Scan(analysis, c.bytes));
    EXPECT_EQ(analysis.hasXingHeader, c.xing);
    EXPECT_EQ(analysis.hasLameTag, c.lame);
    EXPECT_EQ(analysis.frameCount, c.frames);
  }
}

// The lines of the report from its "\r\nXING TAG\r\n" heading on.
std::vector<std::string> XingAndLameLines(const std::string& bytes) {
  const std::string report = Report(bytes);
  const size_t at = report.find("\r\nXING TAG\r\n");
  // Empty when the report has no such section; the + 2 drops the line break before the heading,
  // which makes the heading the first line.
  return at == std::string::npos ? std::vector<std::string>() : Lines(report.substr(at + 2));
}

// Compares whole lines, so the leading spaces that align the labels are checked too.
bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Each case overwrites a few bytes of the tag and reads the report. In 2E 3F the top three bits
// give type 1, the next three originator 3, then come the sign bit and nine bits of tenths: 63
// with the sign set is -6.3. The bytes 24 05 40 hold two 12-bit numbers, hex 240 and 540: 576 and
// 1344.
TEST(XingHeader, ReportDecodesTheLameTagFields) {
  const std::string mp3 = EncodeMp3({});
  struct {
    const char* name;
    int32_t at;  // offset in the LAME tag
    std::string bytes;
    std::vector<std::string> lines;
    std::vector<std::string> absent = {};
  } cases[] = {
      {"radio gain 2E 3F",
       15,
       "\x2E\x3F",
       {"       Gain1 type: Radio", " Gain1 originator: My Model", " Gain1 adjustment: -6.3"}},
      {"a gain whose name code is 0 shows its type only",
       15,
       std::string("\x00\x3F", 2),
       {"       Gain1 type: None"},
       {" Gain1 originator: My Model", " Gain1 adjustment: 6.3"}},
      {"audiophile gain with an originator the format does not name",
       17,
       "\x54\x0A",
       {"       Gain2 type: Audiophile", " Gain2 originator: Unknown", " Gain2 adjustment: 1.0"}},
      {"bit rate 255 means 256 or more", 20, "\xFF", {"         Bit rate: 256+"}},
      {"delay and padding",
       21,
       "\x24\x05\x40",
       {"      Delay/start: 576 samples", "        Delay/end: 1344 samples"}},
      {"gain in steps of 1.5 dB, signed", 25, "\xFE", {"             Gain: -3.0 dB"}},
      {"revision and bit-rate method",
       9,
       "\x14",
       {"     Tag revision: 1", "    Bit rate type: VBR/MTRH"}},
      {"bit-rate method 7 is unknown", 9, "\x07", {"    Bit rate type: Unknown"}},
      {"the flags of byte 19",
       19,
       "\xF3",
       {"   nspsytune used: Yes", "   safejoint used: Yes", "       nogap/next: Yes",
        "   nogap/previous: Yes", " ATH formula type: 3"}},
      {"noise shaping, stereo mode, unwise settings, source rate",
       24,
       "\xFA",
       {"    Noise shaping: 2", "      Stereo mode: Intensity", "  Unwise settings: Yes",
        " Source samples/s: > 48000"}},
      {"source rate up to 32 kHz, dual channel",
       24,
       "\x08",
       {"      Stereo mode: Dual Channel", " Source samples/s: <= 32000"}},
      {"surround code 3", 26, std::string("\x18\x00", 2), {"Surround encoding: Ambisonic"}},
      {"surround code 5 is unknown",
       26,
       std::string("\x28\x00", 2),
       {"Surround encoding: Unknown"}},
      {"music size with thousands",
       28,
       std::string("\x00\x12\xD6\x87", 4),
       {"       Music size: 1,234,567 bytes"}},
      {"music size taken as signed", 28, "\xFF\xFF\xFF\xFE", {"       Music size: -2 bytes"}},
      {"the encoder text stops at a NUL",
       0,
       std::string("LAME3\0xyz", 9),
       {"          Encoder: LAME3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = mp3;
    // As many bytes go in as come out, so the frames behind the tag keep their places.
    bytes.replace(156 + static_cast<size_t>(c.at), c.bytes.size(), c.bytes);
    const std::vector<std::string> lines = XingAndLameLines(bytes);
    for (const std::string& line : c.lines) EXPECT_TRUE(HasLine(lines, line)) << line;
    for (const std::string& line : c.absent) EXPECT_FALSE(HasLine(lines, line)) << line;
  }
}

// The expected lines follow from 100 - quality: 78 leaves 22, so 22 / 10 = 2 and 22 % 10 = 2. For
// 150 the difference wraps to 4294967246, whose remainder by 10 is 6, where signed arithmetic
// would give 0; the -5 is -50 / 10 as signed numbers.
TEST(XingHeader, QualityLinesInUnsigned32BitArithmetic) {
  const std::string vbr = EncodeMp3({.vbr = true, .seconds = 2});
  const std::string cbr = EncodeMp3({});
  struct {
    const char* name;
    std::string mp3;
    uint8_t quality;
    std::vector<std::string> lines;
  } cases[] = {
      {"VBR, quality 78",
       vbr,
       78,
       {"          Quality: 78%", "      VBR quality: 2 (0-9, 0=best)",
        "Quality algorithm: 2 (0-9, 0=best)", "", "LAME TAG"}},
      {"VBR, quality 150 wraps",
       vbr,
       150,
       {"          Quality: 150%", "      VBR quality: -5 (0-9, 0=best)",
        "Quality algorithm: 6 (0-9, 0=best)", "", "LAME TAG"}},
      {"CBR: no VBR quality line",
       cbr,
       78,
       {"          Quality: 78%", "Quality algorithm: 2 (0-9, 0=best)", "", "LAME TAG"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = c.mp3;
    // The lowest byte of the big-endian quality field, which ends the 120-byte header.
    bytes[36 + 119] = static_cast<char>(c.quality);
    // The lines run together, wherever the report puts them.
    const std::vector<std::string> lines = XingAndLameLines(bytes);
    // The lines must follow each other directly, so for CBR nothing can stand between the two
    // quality lines.
    EXPECT_NE(std::search(lines.begin(), lines.end(), c.lines.begin(), c.lines.end()), lines.end())
        << testing::PrintToString(lines);
  }
}

}  // namespace
