// The report of an analysed MP3 file: the File and Size lines, the frame statistics, the tag
// sections, the Xing and LAME sections and the problems.
#include "analysis/genre_names.h"
#include "analysis/mp3_analysis.h"
#include "analysis/report_output.h"
#include "core/size_text.h"

namespace {

// The bytes sit at the fixed ID3v1.1 positions: title from 3, artist from 33, album from 63, year
// from 93, a 28-byte comment from 97, then the track in byte 126 and the genre in byte 127. The
// text fields need no terminator, so each read passes its own length.
void WriteId3v1(OutputStream& sink, const MpegTagID3v1& tag) {
  const uint8_t* bytes = tag.tagBytes;  // byte 0 is the "T" of "TAG"
  WriteTextW(sink, u"\r\nID3v1 TAG\r\n");
  WriteFormatW(sink, u"   Offset in file: %lld\r\n", tag.offset);
  WriteFormatW(sink, u"         Tag size: %d\r\n", 128);
  WriteFormatW(sink, u"            Title: %s\r\n", StoredTextW(bytes + 3, 30, true).TextW());
  WriteFormatW(sink, u"           Artist: %s\r\n", StoredTextW(bytes + 33, 30, true).TextW());
  WriteFormatW(sink, u"            Album: %s\r\n", StoredTextW(bytes + 63, 30, true).TextW());
  WriteFormatW(sink, u"            Track: %d\r\n", bytes[126]);
  WriteFormatW(sink, u"             Year: %s\r\n", StoredTextW(bytes + 93, 4, true).TextW());
  WriteFormatW(sink, u"         Comments: %s\r\n", StoredTextW(bytes + 97, 28, true).TextW());
  WriteFormatW(sink, u"            Genre: %d %s\r\n", bytes[127], GenreNameW(bytes[127]).TextW());
}

void WriteId3v2(OutputStream& sink, const MpegTagID3v2& tag) {
  const uint8_t* header = tag.header;
  WriteTextW(sink, u"\r\nID3v2 TAG\r\n");
  WriteFormatW(sink, u"   Offset in file: %lld\r\n", tag.offset);
  // The size stated in an ID3v2 header leaves out the 10 bytes of the header itself: a stated 246
  // is shown as 256.
  WriteFormatW(sink, u"         Tag size: %d\r\n", tag.size() + 10);
  WriteFormatW(sink, u"      Tag version: %s\r\n",
               String::FormatW(u"ID3v2.%d.%d", header[3], header[4]).TextW());
  WriteFormatW(sink, u"  Extended header: %s\r\n", YesNoW(header[5] & 0x40));
  WriteFormatW(sink, u"     Experimental: %s\r\n", YesNoW(header[5] & 0x20));
}

void WriteMusicMatch(OutputStream& sink, const MpegTagMusicMatch& tag) {
  String version;
  // The four bytes can all be in use, as in "3.00", with no terminator after them, so the copy is
  // bounded.
  version.AssignBoundedA(tag.version, 4);
  version.WidenInPlace();  // each byte one code unit of the same value
  WriteTextW(sink, u"\r\nMusicMatch TAG\r\n");
  WriteFormatW(sink, u"   Offset in file: %lld\r\n", tag.offset);
  WriteFormatW(sink, u"         Tag size: %lld\r\n", tag.tagSize);
  WriteFormatW(sink, u"      Tag version: %s\r\n", version.TextW());
}

void WriteLyrics3(OutputStream& sink, const char16_t* heading, int64_t offset, const String& text,
                  bool corrupt) {
  // An empty text stands for an absent tag, so the caller can pass both Lyrics3 versions without
  // testing for them first.
  if (text.IsEmpty()) return;
  WriteTextW(sink, heading);
  WriteFormatW(sink, u"   Offset in file: %lld\r\n", offset);
  // This is the length of the stored text, not the number of bytes the tag takes up in the file.
  WriteFormatW(sink, u"             Size: %s bytes\r\n", String::FormatIntW(text.length).TextW());
  WriteFormatW(sink, u"        Corrupted: %s\r\n", YesNoW(corrupt));
}

void WriteApe(OutputStream& sink, int64_t offset, const ApeTagHeader& header) {
  WriteTextW(sink, u"\r\nAPE TAG\r\n");
  WriteFormatW(sink, u"   Offset in file: %lld\r\n", offset);
  // The APE size field counts the items and the footer but not the 32-byte header. One 19-byte
  // item gives a stated 19 + 32 = 51 and a shown 83.
  WriteFormatW(sink, u"             Size: %s bytes\r\n",
               String::FormatIntW(static_cast<int64_t>(header.tagSize()) + 32).TextW());
  // The version is stored in thousandths: 2000 is shown as 2.0.
  WriteFormatW(sink, u"      Tag Version: %s\r\n",
               String::FormatW(u"%.1f", header.version() * 0.001).TextW());
  WriteFormatW(sink, u"            Items: %d\r\n", static_cast<int32_t>(header.itemCount()));
}

}  // namespace

// Expects the scan to be finished, since it only reads the collected members. The problem lines
// were formatted while scanning and are copied here as raw bytes, so that buffer must hold the
// same 16-bit text as the sink.
void Mp3Analysis::writeReport(OutputStream& sink) const {
  writeFrameStatistics(sink);
  writeTagSections(sink);
  writeXingSections(sink);
  if (problems.size() > 0) {
    WriteTextW(sink, u"\r\nPROBLEMS DETECTED\r\n");
    sink.write(problems.buffer().data, problems.size());
    if (unlistedProblems > 0) {
      WriteFormatW(sink, u"... and %lld more problems, not listed.\r\n", unlistedProblems);
    }
  }
}

void Mp3Analysis::writeFrameStatistics(OutputStream& sink) const {
  // Minutes are not carried into hours: 3725 seconds are shown as 62:05.
  WriteFormatW(sink, u"              Duration: %d:%02d\r\n", durationSeconds / 60,
               durationSeconds % 60);
  WriteFormatW(sink, u"                Frames: %d\r\n", frameCount);
  // Besides keeping the report short, this return protects the percentage below from a division by
  // zero.
  if (frameCount == 0) return;
  // The product is taken in 64 bits because a large count times 100 may not fit in 32. The
  // division cuts the fraction off: 1 bad frame of 21 gives 4%.
  WriteFormatW(sink, u"            Bad frames: %d (%d%%)\r\n", badFrameCount,
               static_cast<int32_t>(static_cast<int64_t>(badFrameCount) * 100 / frameCount));
  // A negative offset means that no bad frame was met; 0 is a real position.
  if (firstBadFrameOffset >= 0) {
    // Only the first ID3v2 tag is compared. A tag at 0 that states 1000 bytes ends at 0 + 1000 +
    // 10 = 1010, so a bad frame at 1010 gets the remark.
    const bool afterId3v2 = id3v2Tags.count > 0 && static_cast<int64_t>(id3v2Tags.GetAt(0).offset) +
                                                           id3v2Tags.GetAt(0).size() + 10 ==
                                                       firstBadFrameOffset;
    WriteFormatW(sink, u"First bad frame offset: %lld%s\r\n", firstBadFrameOffset,
                 afterId3v2 ? u" (following the ID3V2 tag)" : u"");
    WriteFormatW(sink, u"  First bad frame sig.: %08X\r\n", firstBadFrameSignature);
  }
  // The rates describe valid frames; without any they would show their starting values.
  if (validFrames() > 0) writeRates(sink);
  WriteFormatW(sink, u"      Copyright frames: %d\r\n", copyrightFrames);
  WriteFormatW(sink, u"       Original frames: %d\r\n", originalFrames);
  WriteFormatW(sink, u"            CRC frames: %d\r\n", crcFrames);
  WriteFormatW(sink, u"      Version 1 frames: %d\r\n", versionFrames[kMpeg1]);
  WriteFormatW(sink, u"      Version 2 frames: %d\r\n", versionFrames[kMpeg2]);
  WriteFormatW(sink, u"    Version 2.5 frames: %d\r\n", versionFrames[kMpeg25]);
  WriteFormatW(sink, u"        Layer 1 frames: %d\r\n", layerFrames[kLayer1]);
  WriteFormatW(sink, u"        Layer 2 frames: %d\r\n", layerFrames[kLayer2]);
  WriteFormatW(sink, u"        Layer 3 frames: %d\r\n", layerFrames[kLayer3]);
  WriteFormatW(sink, u"         Stereo frames: %d\r\n", channelModeFrames[kStereo]);
  WriteFormatW(sink, u"   Joint Stereo frames: %d\r\n", channelModeFrames[kJointStereo]);
  WriteFormatW(sink, u"    Dual Stereo frames: %d\r\n", channelModeFrames[kDualChannel]);
  WriteFormatW(sink, u"           Mono frames: %d\r\n", channelModeFrames[kMono]);
  // The index is the two-bit emphasis code of the frame header. Code 2 is reserved in the MPEG
  // standard and has no line here.
  WriteFormatW(sink, u"  Emphasis/none frames: %d\r\n", emphasisFrames[0]);
  WriteFormatW(sink, u" Emphasis/50-15 frames: %d\r\n", emphasisFrames[1]);
  WriteFormatW(sink, u"  Emphasis/CCIT frames: %d\r\n", emphasisFrames[3]);
  if (lastFrameTruncation > 0) {
    WriteFormatW(sink, u" Last frame truncation: %lld bytes\r\n", lastFrameTruncation);
  }
}

// Divides by the number of valid frames, so the caller must make sure there is at least one. CBR
// or VBR is decided by the lowest and highest rate recorded, not by what a Xing header says.
void Mp3Analysis::writeRates(OutputStream& sink) const {
  const int64_t valid = validFrames();
  if (minBitRate == maxBitRate) {
    WriteTextW(sink, u"               CBR/VBR: CBR\r\n");
    WriteFormatW(sink, u"              Bit rate: %d kbps\r\n", minBitRate);
  } else {
    WriteTextW(sink, u"               CBR/VBR: VBR\r\n");
    WriteFormatW(sink, u"          Bit rate/avg: %d kbps\r\n",
                 static_cast<int32_t>(bitRateTotal / valid));
    WriteFormatW(sink, u"          Bit rate/min: %d kbps\r\n", minBitRate);
    WriteFormatW(sink, u"          Bit rate/max: %d kbps\r\n", maxBitRate);
  }
  if (minSampleRate == maxSampleRate) {
    WriteFormatW(sink, u"           Sample rate: %d Hz.\r\n", minSampleRate);
  } else {
    WriteFormatW(sink, u"           Sample rate: %d-%d Hz.\r\n", minSampleRate, maxSampleRate);
    // The average is weighted by frames, not by playing time, and is computed in floating point so
    // that %.0f can round it.
    WriteFormatW(sink, u"       Sample rate/avg: %.0f Hz.\r\n",
                 static_cast<double>(sampleRateTotal) / valid);
  }
}

// Sections come in a fixed order by kind, whatever the order of the tags in the file: ID3v1 is
// shown first although it usually stands last. Within a kind the order is that of the list.
void Mp3Analysis::writeTagSections(OutputStream& sink) const {
  for (int32_t i = 0; i < id3v1Tags.count; ++i) WriteId3v1(sink, id3v1Tags.GetAt(i));
  for (int32_t i = 0; i < id3v2Tags.count; ++i) WriteId3v2(sink, id3v2Tags.GetAt(i));
  for (int32_t i = 0; i < musicMatchTags.count; ++i) WriteMusicMatch(sink, musicMatchTags.GetAt(i));
  WriteLyrics3(sink, u"\r\nLyrics3v1 TAG\r\n", lyrics3v1Offset, lyrics3v1Text, lyrics3v1Corrupt);
  WriteLyrics3(sink, u"\r\nLyrics3v2 TAG\r\n", lyrics3v2Offset, lyrics3v2Text, lyrics3v2Corrupt);
  if (hasApeTag) WriteApe(sink, apeOffset, apeFooter);
}
