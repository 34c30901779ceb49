// Whole reports compared line by line with the expected text.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/size_text.h"
#include "files/path_text.h"
#include "tests/analysis_test_support.h"
#include "tests/text_helpers.h"

using namespace analysis_test;

namespace {

// The Size line's text, as the report's formatter writes it.
std::string SizeText(size_t bytes) {
  return SizeTextA(static_cast<int64_t>(bytes)).TextA();
}

// The name must be the default one of Report, since both end up in the compared text.
std::string Head(size_t size) {
  return "                  File: test.mp3\r\n                  Size: " + SizeText(size) + "\r\n";
}

// A number with thousands separators, as the report shows sizes.
std::string Thousands(size_t value) {
  // The number passes through the formatter the report itself uses, so the tests check which value
  // is shown and where, not how its digits are written.
  return Narrow(String::FormatIntW(static_cast<int64_t>(value)));
}

// The expected text from a template whose lines end in "\n" (written as "\r\n") and whose
// {names} are replaced with their values; {blank} marks where a line ends in a space.
std::string Fill(std::string text, const std::vector<std::pair<std::string, std::string>>& values) {
  // The pairs are applied in order, so a value may hold a placeholder that a later pair fills. A
  // value must not contain its own placeholder, because the search starts again from the beginning
  // after each replacement and would not end.
  for (const auto& [name, value] : values) {
    for (size_t at; (at = text.find("{" + name + "}")) != std::string::npos;) {
      text.replace(at, name.size() + 2, value);
    }
  }
  // Removing the marker leaves the space before it as the end of the line: "Artist: {blank}"
  // becomes "Artist: ". The 7 is the length of the marker.
  for (size_t at; (at = text.find("{blank}")) != std::string::npos;) text.erase(at, 7);
  std::string crlf;
  for (char c : text) {
    // A value may itself come from Fill and already hold "\r\n", as the rates in the VBR test do.
    // Looking at the last character written keeps those line ends from becoming "\r\r\n".
    if (c == '\n' && (crlf.empty() || crlf.back() != '\r')) crlf += '\r';
    crlf += c;
  }
  return crlf;
}

// The frame statistics of a clean MPEG-1 Layer 3 joint-stereo 44.1 kHz file of {n} frames.
constexpr char kStatistics[] = R"(              Duration: {duration}
                Frames: {n}
            Bad frames: 0 (0%)
{rates}           Sample rate: 44100 Hz.
      Copyright frames: 0
       Original frames: 0
            CRC frames: 0
      Version 1 frames: {n}
      Version 2 frames: 0
    Version 2.5 frames: 0
        Layer 1 frames: 0
        Layer 2 frames: 0
        Layer 3 frames: {n}
         Stereo frames: 0
   Joint Stereo frames: {n}
    Dual Stereo frames: 0
           Mono frames: 0
  Emphasis/none frames: {n}
 Emphasis/50-15 frames: 0
  Emphasis/CCIT frames: 0
)";

// The text must end in a line break, because {rates} stands directly before the Sample rate line
// in the template.
constexpr char kCbrRates[] = "               CBR/VBR: CBR\n              Bit rate: 128 kbps\n";

// The Xing and LAME sections of an encode by the engine; the values LAME 3.100 chooses for
// the two settings the tests use are filled in by CbrXingAndLame and the VBR test.
constexpr char kXingAndLame[] = R"(
XING TAG
   Offset in file: {xing}
           Frames: {n}
        File size: {bytes}
          Quality: {quality}%
{vbrQuality}Quality algorithm: 0 (0-9, 0=best)

LAME TAG
   Offset in file: {lame}
          Encoder: LAME3.100
     Tag revision: 0
         Bit rate: {rate}
          Lowpass: {lowpass} Hz.
    Bit rate type: {method}
       Gain1 type: None
       Gain2 type: None
   nspsytune used: Yes
   safejoint used: {safejoint}
       nogap/next: No
   nogap/previous: No
 ATH formula type: {ath}
      Delay/start: 576 samples
        Delay/end: {padding} samples
    Noise shaping: {shaping}
      Stereo mode: Joint Stereo
  Unwise settings: No
 Source samples/s: 44100
             Gain: 0.0 dB
Surround encoding: None
       Music size: {bytes} bytes
)";

// The Xing and LAME sections of the engine's CBR 128 kbps encode of n audio frames in size
// bytes, whose first frame starts at offset.
std::string CbrXingAndLame(int32_t n, size_t size, int32_t offset = 0) {
  // In an MPEG-1 stereo frame the Xing tag follows 4 bytes of header and 32 of side information,
  // hence 36. With all its fields it takes 4 + 4 + 4 + 4 + 100 + 4 = 120 bytes, which puts the
  // LAME tag at 156. An offset of 256 moves them to 292 and 412. The VBR quality line is left out
  // by giving its placeholder an empty value.
  return Fill(kXingAndLame, {{"xing", Text(offset + 36)},
                             {"lame", Text(offset + 156)},
                             {"n", Text(n)},
                             {"bytes", Thousands(size)},
                             {"quality", "60"},
                             {"vbrQuality", ""},
                             {"rate", "128"},
                             {"lowpass", "17000"},
                             {"method", "CBR"},
                             {"safejoint", "No"},
                             {"ath", "4"},
                             {"padding", "1566"},
                             {"shaping", "2"}});
}

// Fits only files shorter than one second, such as the half second that Mp3Spec encodes by
// default, because the duration is fixed at 0:00.
std::string CbrStatistics(int32_t n) {
  return Fill(kStatistics, {{"duration", "0:00"}, {"n", Text(n)}, {"rates", kCbrRates}});
}

// Tells two sizes apart: the Size line counts the whole file with its tag, while the File size and
// Music size lines give the encoded part alone.
TEST(AnalysisReport, CleanCbrFileWithInfoFrameAndId3v1) {
  const std::string mp3 = EncodeMp3({});
  // FramesOf also returns the Info frame at the front, which carries no audio and is left out of
  // the counts the report shows.
  const int32_t n = static_cast<int32_t>(FramesOf(mp3).size()) - 1;
  const std::string file = mp3 + Id3v1Tag({.title = "A Title",
                                           .artist = "Artist",
                                           .album = "Album",
                                           .year = "2024",
                                           .comment = "Comment",
                                           .track = 3,
                                           .genre = 17});
  const std::string expected = Head(file.size()) + CbrStatistics(n) +
                               Fill(R"(
ID3v1 TAG
   Offset in file: {at}
         Tag size: 128
            Title: A Title
           Artist: Artist
            Album: Album
            Track: 3
             Year: 2024
         Comments: Comment
            Genre: 17 Rock
)",
                                    {{"at", Text(mp3.size())}}) +
                               CbrXingAndLame(n, mp3.size());
  // The result of analyzeBytes comes back through this pointer, while Report returns the text.
  bool scanned = false;
  EXPECT_EQ(Lines(Report(file, &scanned)), Lines(expected));
  EXPECT_TRUE(scanned);
}

// Reads the expected rates from the frames themselves instead of fixing them, so the test depends
// on the independent walker and not on the exact rates the encoder picks.
TEST(AnalysisReport, VbrFile) {
  const std::string mp3 = EncodeMp3({.vbr = true, .seconds = 2});
  const auto frames = FramesOf(mp3);
  const int32_t n = static_cast<int32_t>(frames.size()) - 1;
  int64_t total = 0;
  // The start values lie outside the Layer III bit rates, which end at 320 kbps, so the first
  // frame replaces both.
  int32_t low = 1000, high = 0;
  // Starts at 1 to skip the Xing frame, whose own bit rate would otherwise enter the total and
  // perhaps the minimum.
  for (size_t i = 1; i < frames.size(); ++i) {
    total += frames[i].bitRate;
    low = std::min(low, frames[i].bitRate);
    high = std::max(high, frames[i].bitRate);
  }
  // With equal rates the report would take its CBR branch, and the expected text below would not
  // apply.
  ASSERT_NE(low, high);
  const std::string rates =
      Fill(R"(               CBR/VBR: VBR
          Bit rate/avg: {avg} kbps
          Bit rate/min: {low} kbps
          Bit rate/max: {high} kbps
)",
           {{"avg", Text(total / n)}, {"low", Text(low)}, {"high", Text(high)}});
  // Both divisions cut off the fraction as the report does. The duration is counted in frames of
  // 1152 samples: 78 frames would give 89856 / 44100 = 2, shown as 0:02. The fixed "0:0" in front
  // holds for files under ten seconds.
  const std::string expected =
      Head(mp3.size()) +
      Fill(kStatistics,
           {{"duration", "0:0" + Text(n * 1152 / 44100)}, {"n", Text(n)}, {"rates", rates}}) +
      Fill(kXingAndLame, {{"xing", "36"},
                          {"lame", "156"},
                          {"n", Text(n)},
                          {"bytes", Thousands(mp3.size())},
                          {"quality", "80"},
                          {"vbrQuality", "      VBR quality: 2 (0-9, 0=best)\n"},
                          {"rate", "32"},
                          {"lowpass", "18500"},
                          {"method", "VBR/MTRH"},
                          {"safejoint", "Yes"},
                          {"ath", "5"},
                          {"padding", "1080"},
                          {"shaping", "1"}});
  EXPECT_EQ(Lines(Report(mp3)), Lines(expected));
}

// The tags lie in the file in another order than the report shows them, so this checks the order
// of the sections as well as their contents.
TEST(AnalysisReport, AllTagKindsTogether) {
  const std::string mp3 = EncodeMp3({});
  const int32_t n = static_cast<int32_t>(FramesOf(mp3).size()) - 1;
  // The header adds 10 bytes to the stated 246, so the tag is 256 bytes long and the first frame
  // starts at 256, the offset given to CbrXingAndLame below.
  const std::string id3v2 = Id3v2Tag(4, 0x60, 246);  // extended header and experimental flags
  const std::string ape = ApeTag(true, 2000);
  const std::string lyrics1 = Lyrics3v1Tag("la la la");
  const std::string lyrics2 = Lyrics3v2Tag("LYR00005hello");
  const std::string musicMatch = MusicMatchTag("3.00", 100, true);
  // The title has spaces on both sides and comes out without them. Genre 255 has no name, so its
  // line ends in the space after the number.
  const std::string file = id3v2 + mp3 + ape + lyrics1 + lyrics2 + musicMatch +
                           Id3v1Tag({.title = "  Padded  ", .genre = 255});
  // Each offset is the sum of the sizes of the parts in front, so these lines must follow the
  // order in which file is put together.
  const size_t apeAt = id3v2.size() + mp3.size();
  const size_t lyrics1At = apeAt + ape.size();
  const size_t musicMatchAt = lyrics1At + lyrics1.size() + lyrics2.size();
  // The two Lyrics3 sizes count differently: 19 is the 11 bytes of "LYRICSBEGIN" plus the 8 of the
  // lyrics, while 13 is the content of the second tag alone. The APE offset is that of its header,
  // not of its footer.
  const std::string expected = Head(file.size()) + CbrStatistics(n) +
                               Fill(R"(
ID3v1 TAG
   Offset in file: {id3v1}
         Tag size: 128
            Title: Padded
           Artist: {blank}
            Album: {blank}
            Track: 0
             Year: {blank}
         Comments: {blank}
            Genre: 255 {blank}

ID3v2 TAG
   Offset in file: 0
         Tag size: 256
      Tag version: ID3v2.4.0
  Extended header: Yes
     Experimental: Yes

MusicMatch TAG
   Offset in file: {musicMatch}
         Tag size: {musicMatchSize}
      Tag version: 3.00

Lyrics3v1 TAG
   Offset in file: {lyrics1}
             Size: 19 bytes
        Corrupted: No

Lyrics3v2 TAG
   Offset in file: {lyrics2}
             Size: 13 bytes
        Corrupted: No

APE TAG
   Offset in file: {ape}
             Size: {apeSize} bytes
      Tag Version: 2.0
            Items: 1
)",
                                    {{"id3v1", Text(musicMatchAt + musicMatch.size())},
                                     {"musicMatch", Text(musicMatchAt)},
                                     {"musicMatchSize", Text(musicMatch.size())},
                                     {"lyrics1", Text(lyrics1At)},
                                     {"lyrics2", Text(lyrics1At + lyrics1.size())},
                                     {"ape", Text(apeAt)},
                                     {"apeSize", Text(ape.size())}}) +
                               CbrXingAndLame(n, mp3.size(), 256);
  EXPECT_EQ(Lines(Report(file)), Lines(expected));
}

// Without frames the statistics end after the Frames line, yet the tag sections still follow.
// Neither case expects a problems section.
TEST(AnalysisReport, FilesWithoutFrames) {
  const std::string none = "              Duration: 0:00\r\n                Frames: 0\r\n";
  struct {
    const char* name;
    std::string bytes;
    std::string body;
  } cases[] = {
      {"an empty file", "", none},
      {"a file of nothing but an ID3v1 tag", Id3v1Tag({.title = "Only", .genre = 80}),
       none + "\r\nID3v1 TAG\r\n   Offset in file: 0\r\n         Tag size: 128\r\n"
              "            Title: Only\r\n           Artist: \r\n            Album: \r\n"
              "            Track: 0\r\n             Year: \r\n         Comments: \r\n"
              "            Genre: 80 Folk\r\n"},
  };
  // Adds the case's name to the message of a failed comparison.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Lines(Report(c.bytes)), Lines(Head(c.bytes.size()) + c.body));
  }
}

// True when lines holds block as consecutive lines.
bool HasBlock(const std::vector<std::string>& lines, const std::vector<std::string>& block) {
  // The lines must follow each other without a gap, so a block also proves their order and that
  // nothing was written between them.
  return std::search(lines.begin(), lines.end(), block.begin(), block.end()) != lines.end();
}

TEST(AnalysisReport, LinesShowTheirValues) {
  const std::string mp3 = EncodeMp3({});
  const int32_t n = static_cast<int32_t>(FramesOf(mp3).size()) - 1;
  // Without an Info frame each frame of this file is audio, which is why the count below needs no
  // subtraction, unlike n.
  const std::string at48 = EncodeMp3({.sampleRate = 48000, .infoFrame = false});
  const int32_t n48 = static_cast<int32_t>(FramesOf(at48).size());
  // The expected average weights each rate by its number of frames and is rounded by the same %.0f
  // as in the report.
  char average[32];
  snprintf(average, sizeof average, "%.0f",
           (44100.0 * n + 48000.0 * n48) / static_cast<double>(n + n48));
  // An ID3v2.4 footer repeats the header with "3DI" in front. Its size bytes 07 68 hold seven bits
  // each: 7 * 128 + 104 = 1000, the size given to Id3v2Tag. The length is passed explicitly
  // because the bytes include zeros. The stated tag size leaves the footer out, so the scan meets
  // it at 1010, where it expects a frame.
  const std::string footer = std::string("3DI\x04\x00\x10\x00\x00\x07\x68", 10);
  // Each case lists only the lines it is about. In the first, the bad frame counts towards the
  // total, so its share is 100 / (n + 1). In the Latin-1 case the year fills its four bytes and
  // the comment follows at once, so reading beyond the field would show a "c". The blank lines in
  // two blocks check the gap before the next section.
  struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> block;
  } cases[] = {
      {"a first bad frame right after the first ID3v2 tag",
       Id3v2Tag(4, 0x10, 1000) + footer + mp3,
       {"            Bad frames: 1 (" + Text(100 / (n + 1)) + "%)",
        "First bad frame offset: 1010 (following the ID3V2 tag)",
        "  First bad frame sig.: 04494433"}},
      {"the signature shows the first byte last",
       "\x12\x34\x56\x78" + mp3,
       {"First bad frame offset: 0", "  First bad frame sig.: 78563412"}},
      {"two sample rates",
       mp3 + at48,
       {"           Sample rate: 44100-48000 Hz.",
        "       Sample rate/avg: " + std::string(average) + " Hz."}},
      {"emphasis 50/15 in every frame",
       EncodeMp3({.emphasis = 1}),
       {"  Emphasis/none frames: 0", " Emphasis/50-15 frames: " + Text(n),
        "  Emphasis/CCIT frames: 0"}},
      {"a last frame running into the ID3v1 tag",
       mp3.substr(0, mp3.size() - 100) + Id3v1Tag({}),
       {"  Emphasis/CCIT frames: 0", " Last frame truncation: 100 bytes", "", "ID3v1 TAG"}},
      {"ID3v1 text in Latin-1, year and comment cut at their field ends",
       mp3 + Id3v1Tag({.title = "Caf\xE9", .year = "19999", .comment = std::string(30, 'c')}),
       {"            Title: Caf\xC3\xA9",
        "           Artist: ", "            Album: ", "            Track: 0",
        "             Year: 1999", "         Comments: " + std::string(28, 'c')}},
      {"the problems close the report",
       "JUNK" + mp3,
       {"Surround encoding: None", "       Music size: 9194 bytes", "", "PROBLEMS DETECTED",
        "Missing frame at 0."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> lines = Lines(Report(c.bytes));
    // A failure prints the whole report, since the block alone does not show what was written
    // instead.
    EXPECT_TRUE(HasBlock(lines, c.block)) << testing::PrintToString(lines);
  }
}

// Shows that the returned bool does not say whether the file could be reported on in full: a
// missing file returns true with an error line, while a folder returns false after a Size line of
// 0 bytes.
TEST(AnalysisReport, FileLineSizeLineAndReadFailures) {
  ScopedTempDir dir;
  const std::string mp3 = EncodeMp3({});
  const String path = PathFromUtf8(dir.Write("a.mp3", mp3).c_str());
  const String missing = PathFromUtf8(dir.File("missing.mp3").c_str());
  const String folder = PathFromUtf8(dir.path().string().c_str());
  const std::string fileLine = "                  File: ";
  // Uses a new sink and a new analysis for each call, so nothing carries over from one file to the
  // next.
  auto analyze = [](const String& p, uint32_t flags, bool* result) {
    MemoryStream sink;
    Mp3Analysis analysis;
    *result = analysis.analyzeFile(p, sink, flags);
    String utf8;
    ToCodePage(sink.buffer().TextW(), sink.buffer().CountW(), utf8, kCodePageUtf8, "?", false);
    return Bytes(utf8);
  };
  bool result = false;
  EXPECT_EQ(analyze(missing, 0, &result),
            fileLine + dir.File("missing.mp3") + "\r\nError - file does not exist.\r\n");
  EXPECT_TRUE(result);
  EXPECT_EQ(analyze(folder, 0, &result),
            fileLine + dir.path().string() + "\r\n" + "                  Size: 0 bytes\r\n");
  EXPECT_FALSE(result);
  // A file on disk gives the report of its bytes; flag 1 leaves out the File line.
  const std::string report = analyze(path, Mp3Analysis::kNoFileLine, &result);
  EXPECT_TRUE(result);
  // The two reports name different files, so the File line, up to and including its line end, is
  // cut from the expected one. What remains must be equal byte for byte.
  EXPECT_EQ(report, Report(mp3).substr(Report(mp3).find("\r\n") + 2));
}

// A file large enough to be read ahead of the walk gets the report it gets without: here
// copies of an encoder's file with junk and a rate change among them, past 8 MiB.
TEST(AnalysisReport, ALargeFileReadAheadHasTheSameReport) {
  ScopedTempDir dir;
  // At 320 kbps a second takes 40,000 bytes, so each part has about 160,000 and the loop below
  // adds several dozen of them.
  const std::string part = EncodeMp3({.kbps = 320, .seconds = 4});
  std::string bytes;
  while (bytes.size() < (9u << 20)) {
    bytes += part;
    // True on one pass at most: the first that takes the size beyond 3 MiB. The next part pushes
    // it past the upper bound, so the junk and the 48 kHz file go in once, well inside the data.
    if (bytes.size() > (3u << 20) && bytes.size() < (3u << 20) + part.size()) {
      bytes += std::string(5000, 'j') + EncodeMp3({.sampleRate = 48000});
    }
  }
  const String path = PathFromUtf8(dir.Write("large.mp3", bytes).c_str());
  auto report = [&](int32_t threads) {
    MemoryStream sink;
    Mp3Analysis analysis;
    // Has to be set before analyzeFile, which does all its reading within the call.
    analysis.readAheadThreads = threads;
    EXPECT_TRUE(analysis.analyzeFile(path, sink, 0));
    String utf8;
    ToCodePage(sink.buffer().TextW(), sink.buffer().CountW(), utf8, kCodePageUtf8, "?", false);
    return Bytes(utf8);
  };
  const std::string alone = report(0);
  // Makes sure that the report without threads already mentions the rate change and the junk.
  // Otherwise the comparison below could pass on two reports that both miss them.
  EXPECT_NE(alone.find("changes the sample rate from 44100 to 48000"), std::string::npos);
  EXPECT_NE(alone.find("Missing frame at"), std::string::npos);
  EXPECT_EQ(report(3), alone);
}

}  // namespace
