// The Xing/Info header and the LAME tag of the first frame, and their report sections.
#include <cstring>

#include "analysis/file_window.h"
#include "analysis/mp3_analysis.h"
#include "analysis/report_output.h"
#include "core/size_text.h"

namespace {

// Decoding tables of the LAME tag, indexed by the field's value; the codes that the tag format
// does not name show as "Unknown".
constexpr const char16_t* kBitRateMethods[16] = {
    u"Unknown",   u"CBR",     u"ABR",        u"VBR/old",    u"VBR/MTRH", u"VBR/MT",
    u"VBR/other", u"Unknown", u"CBR 2-pass", u"ABR 2-pass", u"Unknown",  u"Unknown",
    u"Unknown",   u"Unknown", u"Unknown",    u"Unknown"};
// Indexed by the three-bit name of a gain word. Entry 0 is the value at which WriteGain stops
// after the type line.
constexpr const char16_t* kGainNames[8] = {u"None",    u"Radio",   u"Audiophile", u"Unknown",
                                           u"Unknown", u"Unknown", u"Unknown",    u"Unknown"};
constexpr const char16_t* kGainOriginators[8] = {
    u"None",    u"Artist",  u"User",   u"My Model", u"Simple RMS Average",
    u"Unknown", u"Unknown", u"Unknown"};
constexpr const char16_t* kStereoModes[8] = {u"Mono",  u"Stereo", u"Dual Channel", u"Joint Stereo",
                                             u"Force", u"Auto",   u"Intensity",    u"Unknown"};
// Four entries cover the two bits that LameTag::decode keeps for the source rate.
constexpr const char16_t* kSourceRates[4] = {u"<= 32000", u"44100", u"48000", u"> 48000"};
constexpr const char16_t* kSurroundCodes[8] = {u"None",    u"DPL",     u"DPL2",    u"Ambisonic",
                                               u"Unknown", u"Unknown", u"Unknown", u"Unknown"};

// The name of a code in a table whose size is a power of two; higher bits are ignored.
template <int N>
const char16_t* NameOf(const char16_t* const (&names)[N], uint32_t code) {
  // The mask keeps the index inside the table whatever the code: with 8 names, code 9 reads entry
  // 1. It works only while N is a power of two, since N - 1 must have all its low bits set.
  return names[code & (N - 1)];
}

// Writes up to three lines for one gain word. The number only tells the two gains apart in the
// labels.
void WriteGain(OutputStream& sink, int32_t number, const ReplayGain& gain) {
  WriteFormatW(sink, u"       Gain%d type: %s\r\n", number, NameOf(kGainNames, gain.name));
  // Name 0 means that no gain is stored, so the originator and the adjustment would say nothing.
  if (gain.name == 0) return;
  WriteFormatW(sink, u" Gain%d originator: %s\r\n", number, NameOf(kGainOriginators, gain.originator));
  WriteFormatW(sink, u" Gain%d adjustment: %.1f\r\n", number, gain.decibels());
}

}  // namespace

// Looks for the header at its computed place in frame and stores it with its position. The result
// speaks for the Xing/Info header alone: it is true even when no LAME tag follows, which
// hasLameTag tells separately.
bool Mp3Analysis::findXingHeader(FileWindow& file, const MpegFrameHeader& frame) {
  // Both flags are cleared first, so that a failed search does not leave an earlier result marked
  // as present.
  hasXingHeader = hasLameTag = false;
  const int64_t at = XingOffsetIn(frame);
  const uint8_t* stored = file.bytesAt(at, XingHeader::kBytes);
  // Decoding goes into a local header, so xing keeps its old values when the bytes are missing or
  // carry another signature.
  XingHeader header;
  if (stored == nullptr || !header.decode(stored)) return false;
  xing = header;
  xing.offset = at;
  xing.frameOffset = frame.offset;
  xing.frameLength = frame.frameLength();
  hasXingHeader = true;
  // The tag is expected right after the 120 bytes of a header with every field, whatever the flags
  // announce.
  const int64_t lameAt = at + XingHeader::kBytes;
  const uint8_t* tag = file.bytesAt(lameAt, LameTag::kBytes);
  if (tag != nullptr) {
    lame.decode(tag);
    lame.offset = lameAt;
    // lame is filled in either case, but the tag counts as present only when its encoder string
    // begins with "LAME"; a tag with another encoder string is decoded and still leaves hasLameTag
    // false.
    hasLameTag = lame.byLame();
  }
  return true;
}

// Writes nothing without a Xing/Info header. The lines after the header's own fields depend on the
// LAME tag, because they read the quality the way LAME packs two settings into it.
void Mp3Analysis::writeXingSections(OutputStream& sink) const {
  if (!hasXingHeader) return;
  WriteTextW(sink, u"\r\nXING TAG\r\n");
  WriteFormatW(sink, u"   Offset in file: %lld\r\n", xing.offset);
  WriteFormatW(sink, u"           Frames: %d\r\n", static_cast<int32_t>(xing.frames));
  // The temporary String lives until the end of the whole statement, so the pointer from TextW is
  // still good while the line is formatted.
  WriteFormatW(sink, u"        File size: %s\r\n", String::FormatIntW(xing.bytes).TextW());
  WriteFormatW(sink, u"          Quality: %d%%\r\n", static_cast<int32_t>(xing.quality));
  if (!hasLameTag) return;
  // Unsigned 32-bit arithmetic: quality 78 gives VBR quality 2 and algorithm 2.
  if (validFrames() > 0 && minBitRate != maxBitRate) {
    // Rounds up to the next ten before subtracting: quality 57 gives 66 / 10 = 6, hence VBR
    // quality 4. The line above limits this to streams whose bit rate varies.
    WriteFormatW(sink, u"      VBR quality: %d (0-9, 0=best)\r\n",
                 static_cast<int32_t>(10u - (xing.quality + 9u) / 10u));
  }
  // The last digit of the distance from 100 is the algorithm: quality 57 leaves 43, which gives 3.
  WriteFormatW(sink, u"Quality algorithm: %d (0-9, 0=best)\r\n",
               static_cast<int32_t>((100u - xing.quality) % 10u));
  writeLameSection(sink);
}

// Reads lame without testing hasLameTag; writeXingSections makes that test before it calls this
// method.
void Mp3Analysis::writeLameSection(OutputStream& sink) const {
  const LameTag& tag = lame;
  WriteTextW(sink, u"\r\nLAME TAG\r\n");
  WriteFormatW(sink, u"   Offset in file: %lld\r\n", tag.offset);
  // The encoder field has no terminator of its own, so its size of 9 bounds the read; false keeps
  // any blanks in it.
  WriteFormatW(sink, u"          Encoder: %s\r\n", StoredTextW(tag.encoder, 9, false).TextW());
  WriteFormatW(sink, u"     Tag revision: %d\r\n", static_cast<int32_t>(tag.revision));
  // 255 stands for 255 kbps or more.
  WriteFormatW(sink, u"         Bit rate: %s\r\n",
               tag.bitRate == 255 ? u"256+" : String::FromInt64W(tag.bitRate).TextW());
  WriteFormatW(sink, u"          Lowpass: %d Hz.\r\n", static_cast<int32_t>(tag.lowpassHz));
  WriteFormatW(sink, u"    Bit rate type: %s\r\n", NameOf(kBitRateMethods, tag.bitRateMethod));
  WriteGain(sink, 1, tag.radioGain);
  WriteGain(sink, 2, tag.audiophileGain);
  // encodingFlags was shifted down from the high nibble of byte 19, so masks 1 to 8 stand for bits
  // 4 to 7 there. A byte of 0x54 gives flags 5, which sets nspsytune and nogap/next, and ATH type
  // 4.
  WriteFormatW(sink, u"   nspsytune used: %s\r\n", YesNoW(tag.encodingFlags & 1));
  WriteFormatW(sink, u"   safejoint used: %s\r\n", YesNoW(tag.encodingFlags & 2));
  WriteFormatW(sink, u"       nogap/next: %s\r\n", YesNoW(tag.encodingFlags & 4));
  WriteFormatW(sink, u"   nogap/previous: %s\r\n", YesNoW(tag.encodingFlags & 8));
  WriteFormatW(sink, u" ATH formula type: %d\r\n", static_cast<int32_t>(tag.athType));
  WriteFormatW(sink, u"      Delay/start: %d samples\r\n", static_cast<int32_t>(tag.delayStart));
  WriteFormatW(sink, u"        Delay/end: %d samples\r\n", static_cast<int32_t>(tag.delayEnd));
  WriteFormatW(sink, u"    Noise shaping: %d\r\n", static_cast<int32_t>(tag.noiseShaping));
  WriteFormatW(sink, u"      Stereo mode: %s\r\n", NameOf(kStereoModes, tag.stereoMode));
  WriteFormatW(sink, u"  Unwise settings: %s\r\n", YesNoW(tag.unwiseSettings));
  WriteFormatW(sink, u" Source samples/s: %s\r\n", NameOf(kSourceRates, tag.sourceRate));
  // The stored byte is signed: 0xFC is -4 steps and shows as -6.0 dB.
  WriteFormatW(sink, u"             Gain: %.1f dB\r\n", tag.mp3GainSteps * 1.5);
  WriteFormatW(sink, u"Surround encoding: %s\r\n", NameOf(kSurroundCodes, tag.surround));
  WriteFormatW(sink, u"       Music size: %s bytes\r\n",
               String::FormatIntW(static_cast<int32_t>(tag.musicLength)).TextW());
}
