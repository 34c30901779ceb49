// The Xing/Info header and the LAME tag of the first frame, and their report sections.
#include <cstring>

#include "analysis/byte_fields.h"
#include "analysis/file_window.h"
#include "analysis/mp3_analysis.h"
#include "analysis/report_output.h"
#include "core/size_text.h"

namespace {

// Xing header fields (big-endian): frames at 8, bytes at 12, quality at 116.
uint32_t XingFrames(const uint8_t* xing) {
  return BigEndian32(xing + 8);
}
uint32_t XingBytes(const uint8_t* xing) {
  return BigEndian32(xing + 12);
}
uint32_t XingQuality(const uint8_t* xing) {
  return BigEndian32(xing + 116);
}

// Decoding tables of the LAME tag, indexed by the field's value; the codes that the tag format
// does not name show as "Unknown".
constexpr const char16_t* kBitRateMethods[16] = {
    u"Unknown",   u"CBR",     u"ABR",        u"VBR/old",    u"VBR/MTRH", u"VBR/MT",
    u"VBR/other", u"Unknown", u"CBR 2-pass", u"ABR 2-pass", u"Unknown",  u"Unknown",
    u"Unknown",   u"Unknown", u"Unknown",    u"Unknown"};
constexpr const char16_t* kGainNames[8] = {u"None",    u"Radio",   u"Audiophile", u"Unknown",
                                           u"Unknown", u"Unknown", u"Unknown",    u"Unknown"};
constexpr const char16_t* kGainOriginators[8] = {
    u"None",    u"Artist",  u"User",   u"My Model", u"Simple RMS Average",
    u"Unknown", u"Unknown", u"Unknown"};
constexpr const char16_t* kStereoModes[8] = {u"Mono",  u"Stereo", u"Dual Channel", u"Joint Stereo",
                                             u"Force", u"Auto",   u"Intensity",    u"Unknown"};
constexpr const char16_t* kSourceRates[4] = {u"<= 32000", u"44100", u"48000", u"> 48000"};
constexpr const char16_t* kSurroundCodes[8] = {u"None",    u"DPL",     u"DPL2",    u"Ambisonic",
                                               u"Unknown", u"Unknown", u"Unknown", u"Unknown"};

// The name of a code in a table whose size is a power of two; higher bits are ignored.
template <int N>
const char16_t* NameOf(const char16_t* const (&names)[N], uint32_t code) {
  return names[code & (N - 1)];
}

// A replay gain word: bits 15-13 name, 12-10 originator, 9 sign (1 = negative), 8-0 the
// adjustment in tenths of a dB.
void WriteGain(OutputStream& sink, int32_t number, uint32_t word) {
  const uint32_t name = (word >> 13) & 7;
  WriteFormatW(sink, u"       Gain%d type: %s\r\n", number, NameOf(kGainNames, name));
  if (name == 0) return;
  WriteFormatW(sink, u" Gain%d originator: %s\r\n", number, NameOf(kGainOriginators, word >> 10));
  const double adjustment = (word & 0x1FF) * 0.1;
  WriteFormatW(sink, u" Gain%d adjustment: %.1f\r\n", number,
               (word & 0x200) ? -adjustment : adjustment);
}

}  // namespace

bool Mp3Analysis::findXingHeader(FileWindow& file, const MpegFrameHeader& frame) {
  // The side information follows the header; a CRC after the header is not allowed for.
  const bool mono = frame.channelMode() == kMono;
  const int32_t sideInfo = frame.version() == kMpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
  xingOffset = frame.offset + 4 + sideInfo;
  hasXingHeader = hasLameTag = false;
  if (!file.readAt(xingHeader, sizeof xingHeader, xingOffset) ||
      (std::memcmp(xingHeader, "Xing", 4) != 0 && std::memcmp(xingHeader, "Info", 4) != 0)) {
    return false;
  }
  hasXingHeader = true;
  integrity.xingFrameOffset = frame.offset;
  integrity.xingFrameLength = frame.frameLength();
  lameOffset = xingOffset + static_cast<int64_t>(sizeof xingHeader);
  hasLameTag =
      file.readAt(lameTag, sizeof lameTag, lameOffset) && std::memcmp(lameTag, "LAME", 4) == 0;
  return true;
}

void Mp3Analysis::writeXingSections(OutputStream& sink) const {
  if (!hasXingHeader) return;
  const uint32_t quality = XingQuality(xingHeader);
  WriteTextW(sink, u"\r\nXING TAG\r\n");
  WriteFormatW(sink, u"   Offset in file: %lld\r\n", xingOffset);
  WriteFormatW(sink, u"           Frames: %d\r\n", static_cast<int32_t>(XingFrames(xingHeader)));
  WriteFormatW(sink, u"        File size: %s\r\n",
               String::FormatIntW(XingBytes(xingHeader)).TextW());
  WriteFormatW(sink, u"          Quality: %d%%\r\n", static_cast<int32_t>(quality));
  if (!hasLameTag) return;
  // Unsigned 32-bit arithmetic: quality 78 gives VBR quality 2 and algorithm 2.
  if (validFrames() > 0 && minBitRate != maxBitRate) {
    WriteFormatW(sink, u"      VBR quality: %d (0-9, 0=best)\r\n",
                 static_cast<int32_t>(10u - (quality + 9u) / 10u));
  }
  WriteFormatW(sink, u"Quality algorithm: %d (0-9, 0=best)\r\n",
               static_cast<int32_t>((100u - quality) % 10u));
  writeLameSection(sink);
}

void Mp3Analysis::writeLameSection(OutputStream& sink) const {
  const uint8_t* tag = lameTag;
  WriteTextW(sink, u"\r\nLAME TAG\r\n");
  WriteFormatW(sink, u"   Offset in file: %lld\r\n", lameOffset);
  WriteFormatW(sink, u"          Encoder: %s\r\n", StoredTextW(tag, 9, false).TextW());
  WriteFormatW(sink, u"     Tag revision: %d\r\n", tag[9] >> 4);
  // 255 stands for 255 kbps or more.
  WriteFormatW(sink, u"         Bit rate: %s\r\n",
               tag[20] == 255 ? u"256+" : String::FromInt64W(tag[20]).TextW());
  WriteFormatW(sink, u"          Lowpass: %d Hz.\r\n", tag[10] * 100);
  WriteFormatW(sink, u"    Bit rate type: %s\r\n", NameOf(kBitRateMethods, tag[9]));
  WriteGain(sink, 1, BigEndian16(tag + 15));
  WriteGain(sink, 2, BigEndian16(tag + 17));
  WriteFormatW(sink, u"   nspsytune used: %s\r\n", YesNoW(tag[19] & 0x10));
  WriteFormatW(sink, u"   safejoint used: %s\r\n", YesNoW(tag[19] & 0x20));
  WriteFormatW(sink, u"       nogap/next: %s\r\n", YesNoW(tag[19] & 0x40));
  WriteFormatW(sink, u"   nogap/previous: %s\r\n", YesNoW(tag[19] & 0x80));
  WriteFormatW(sink, u" ATH formula type: %d\r\n", tag[19] & 15);
  // Encoder delay and padding: 12 bits each in bytes 21-23.
  WriteFormatW(sink, u"      Delay/start: %d samples\r\n", tag[21] * 16 + (tag[22] >> 4));
  WriteFormatW(sink, u"        Delay/end: %d samples\r\n", (tag[22] & 15) * 256 + tag[23]);
  WriteFormatW(sink, u"    Noise shaping: %d\r\n", tag[24] & 3);
  WriteFormatW(sink, u"      Stereo mode: %s\r\n", NameOf(kStereoModes, tag[24] >> 2));
  WriteFormatW(sink, u"  Unwise settings: %s\r\n", YesNoW(tag[24] & 0x20));
  WriteFormatW(sink, u" Source samples/s: %s\r\n", NameOf(kSourceRates, tag[24] >> 6));
  WriteFormatW(sink, u"             Gain: %.1f dB\r\n", static_cast<int8_t>(tag[25]) * 1.5);
  WriteFormatW(sink, u"Surround encoding: %s\r\n",
               NameOf(kSurroundCodes, BigEndian16(tag + 26) >> 11));
  WriteFormatW(sink, u"       Music size: %s bytes\r\n",
               String::FormatIntW(static_cast<int32_t>(BigEndian32(tag + 28))).TextW());
}
