// The FLAC part of a file's conversion, through the real program in temporary folders.
#include "app/flac_step.h"

#include <FLAC/format.h>
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <signal.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "app/console_progress.h"
#include "app/file_conversion.h"
#include "platform/clock.h"
#include "tests/batch_output.h"
#include "tests/flac_files.h"
#include "tests/korven_process.h"
#include "tests/system_helpers.h"
#include "tests/temp_dir.h"
#include "tests/wav_writer.h"

namespace {

namespace fs = std::filesystem;

// The stream values a test expects in the printed stream lines. The defaults describe one second
// of 16-bit stereo at 44.1 kHz, so a test names only what differs. Nothing ties these values to
// the FLAC file a test builds: a changed frame count, depth or rate there has to be repeated here.
struct Stream {
  int rate = 44100;
  int channels = 2;
  int bits = 16;
  uint64_t total = 44100;
};

// Builds the stream lines as the exact text, padding included, because the tests compare whole
// outputs. The rate must not be 0, as the duration divides by it.
std::string StreamLines(const Stream& s) {
  char text[256];
  // Whole seconds, rounded down: 88200 samples at 44100 Hz give 2 and print as 0:02, 22050 samples
  // give 0 and print as 0:00.
  uint64_t seconds = s.total / s.rate;
  snprintf(text, sizeof text,
           "    Sample rate: %d Hz\r\n       Channels: %d\r\nBits per sample: %d\r\n"
           "  Total samples: %llu\r\n       Duration: %d:%02d\r\n",
           s.rate, s.channels, s.bits, static_cast<unsigned long long>(s.total),
           static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
  return text;
}

// The closing size lines of a FLAC source whose intermediate file had wavSize bytes, and whose
// PCM at its own depth and channel count (with a WAV header) has pcmSize bytes (0: wavSize).
std::string SizeLines(const std::string& flac, uint64_t wavSize, const std::string& mp3,
                      uint64_t pcmSize = 0) {
  // Both sizes are taken from the files on disk, so the run must have finished and left the MP3
  // file before this is called.
  double flacSize = static_cast<double>(fs::file_size(flac));
  double mp3Size = static_cast<double>(fs::file_size(mp3));
  double wav = static_cast<double>(wavSize);
  double pcm = static_cast<double>(pcmSize != 0 ? pcmSize : wavSize);
  // The two rates have different bases: the FLAC file is measured against the PCM at its own depth
  // and channels, the MP3 file against the 16-bit intermediate file that was encoded.
  return "FLAC size:  " + SizeText(flacSize) + "   Compression rate: " + RateText(pcm, flacSize) +
         "\r\nMP3 size: " + SizeText(mp3Size) + "   Compression rate: " + RateText(wav, mp3Size) +
         "\r\n";
}

// The whole block of a converted FLAC source (without /ai), up to the size lines.
std::string Decoded(const std::string& flac, const Stream& stream) {
  // Matches only output passed through NormalizeBatchOutput: "T" takes the place of each elapsed
  // time, and the percentages, which the raw output does contain, are absent.
  return "Decoding FLAC " + flac + "\r\n" + StreamLines(stream) +
         "FLAC decode successful.  T\r\n\r    \rMP3 encode successful.  T\r\n";
}

// The full expected output when nothing is printed between the decode, the encode and the size
// lines. Tests with a report, a mixdown line or a false stated total put the pieces together
// themselves.
std::string Converted(const std::string& flac, const Stream& stream, const std::string& mp3) {
  // The intermediate file has a 44-byte header and 2 bytes per sample in at most two channels,
  // whatever the source holds. Three seconds of stereo at 44100 Hz make 44 + 132300 * 2 * 2 =
  // 529244 bytes.
  uint64_t wavSize = 44 + stream.total * std::min(stream.channels, 2) * 2;
  // The source's own PCM keeps all channels and rounds the depth up to whole bytes: 12 bits take 2
  // bytes, 20 bits take 3. The same three seconds at 24 bits make 44 + 132300 * 2 * 3 = 793844
  // bytes.
  uint64_t pcmSize = 44 + stream.total * stream.channels * ((stream.bits + 7) / 8);
  return Decoded(flac, stream) + SizeLines(flac, wavSize, mp3, pcmSize);
}


// One value for each basic tag field, in several scripts so that a lossy text conversion on the
// way to the MP3 file shows up. The tests repeat these values literally in their expectations, so
// a change here must be made there too.
const std::vector<std::pair<std::string, std::string>> kAllSeven = {
    {"ALBUM", "Álbum"}, {"ARTIST", "Артист"},  {"COMMENT", "コメント"}, {"GENRE", "Jazz"},
    {"TITLE", "Café"},  {"TRACKNUMBER", "12"}, {"DATE", "2021"},
};

// ---- The hook ----

TEST(FlacDecodeProgress, ReachesThePrinterAtMostEvery250Milliseconds) {
  // Time is set by hand through fakeNow, which makes the throttle's limits exact to the
  // millisecond without any waiting.
  FakeTicks ticks;
  uint32_t& fakeNow = FakeTicks::now;
  ConsoleProgress printer;
  FlacDecodeProgress hook(printer);
  testing::internal::CaptureStdout();
  // Starts away from 0, because a last tick of 0 means that no call has been passed on yet.
  fakeNow = 1000;
  EXPECT_FALSE(hook.Report(0, 100));  // first call: printed
  fakeNow = 1249;
  EXPECT_FALSE(hook.Report(10, 100));  // within 250 ms of the hook: nothing
  // A dropped call must not move the last tick. If it did, the call at 1250 would be only 1 ms
  // after the one at 1249 and would be dropped as well, and frequent calls could silence the
  // progress for good.
  EXPECT_EQ(hook.lastTick(), 1000u);
  fakeNow = 1250;
  EXPECT_FALSE(hook.Report(20, 100));  // 250 ms: on to the printer, which prints (> 200)
  EXPECT_EQ(hook.lastTick(), 1250u);
  fakeNow = 1600;
  EXPECT_FALSE(hook.Report(150, 100));  // more samples than stated: stops at 100%
  // 300 ms after the last call passed on, so the throttle lets this one through and the missing
  // output can only come from the total of 0.
  fakeNow = 1900;
  EXPECT_FALSE(hook.Report(50, 0));  // no total: nothing printed
  // Three of the five calls print: the one at 1249 is held back and the one without a total shows
  // nothing.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "0%\r20%\r100%\r");
}

// Covers the three forms of a target: an empty one takes the source's name with the ending mp3, a
// relative one lands in the source's folder, and an absolute one is used as it is.
TEST(TargetPathOf, FlacSourceIsNamedAfterTheFlacFile) {
  SKIP_ON_WINDOWS(kLinuxPaths);
  EXPECT_EQ(std::u16string(TargetPathOf(String(u"/m/a.flac"), String()).TextW()), u"/m/a.mp3");
  EXPECT_EQ(std::u16string(TargetPathOf(String(u"/m/a.flac"), String(u"o.mp3")).TextW()),
            u"/m/o.mp3");
  EXPECT_EQ(std::u16string(TargetPathOf(String(u"/m/a.flac"), String(u"/x/o.mp3")).TextW()),
            u"/x/o.mp3");
  EXPECT_TRUE(IsFlacSource(String(u"/m/a.FlAc")));
  // Only the last extension counts, so a WAV file with "flac" earlier in its name remains a WAV
  // source.
  EXPECT_FALSE(IsFlacSource(String(u"/m/a.flac.wav")));
}

// ---- Through the program ----

TEST(FlacSource, ConvertsWithStreamLinesPercentagesTagsAndSizes) {
  ScopedTempDir dir;
  std::string flac = dir.Write("a.flac", FlacBytes({.frames = 88200, .comments = kAllSeven}));
  KorvenResult result = RunKorven({"/nologo", "a.flac"}, "", dir.path());
  EXPECT_EQ(result.exitCode, 0);
  Stream stream{.total = 88200};
  EXPECT_EQ(NormalizeBatchOutput(result.out), Converted(flac, stream, dir.File("a.mp3")));
  // The first decode percentage comes right after the stream lines.
  EXPECT_NE(result.out.find("Duration: 0:02\r\n0%\r"), std::string::npos) << result.out;
  EXPECT_TRUE(LooksLikeMp3(dir.File("a.mp3")));
  // No a.wav in the folder: without /kif the intermediate file is gone once the MP3 file is
  // finished.
  EXPECT_EQ(ScopedTempDir::Names(dir.path()), (std::vector<std::string>{"a.flac", "a.mp3"}));
  EXPECT_EQ(ReadBasicTags(dir.File("a.mp3")),
            (BasicTagValues{true, "Álbum", "Артист", "コメント", "Jazz", "Café", 12, 2021}));
}

// With /ao the target report stands between the encode line and the size lines. Its full text is
// not compared: the output is checked from both ends, and the report only for the parts that
// depend on the tag copy.
TEST(FlacSource, TargetReportShowsTheCopiedTagsBeforeTheSizeLines) {
  SKIP_ON_WINDOWS(kAnsiText);
  ScopedTempDir dir;
  std::string flac = dir.Write("a.flac", FlacBytes({.frames = 44100, .comments = kAllSeven}));
  KorvenResult result = RunKorven({"/nologo", "/ao", "a.flac"}, "", dir.path());
  EXPECT_EQ(result.exitCode, 0);
  const std::string out = NormalizeBatchOutput(result.out);
  const std::string head = Decoded(flac, Stream{}) + "\r\nTARGET DETAILS\r\n";
  // The PCM size is left out because a 16-bit stereo source has the same size as its intermediate
  // file, 44 + 44100 * 4 = 176444 bytes.
  const std::string tail = SizeLines(flac, 44 + 44100 * 4, dir.File("a.mp3"));
  // Must stop the test when it fails: with a shorter output the unsigned subtraction below would
  // wrap around and substr would throw.
  ASSERT_GT(out.size(), head.size() + tail.size());
  EXPECT_EQ(out.substr(0, head.size()), head);
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
  // The report comes after the tag copy: it finds the tags in front of and behind the frames.
  EXPECT_NE(out.find("\r\nID3v2 TAG\r\n   Offset in file: 0\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\r\nID3v1 TAG\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("            Title: Café\r\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("PROBLEMS DETECTED"), std::string::npos) << out;
}

TEST(FlacSource, KeepIntermediateFileHoldsTheSamplesByteForByte) {
  ScopedTempDir dir;
  // 24-bit: silence, positive and negative full scale, one second each.
  FlacShape shape{.bitsPerSample = 24, .frames = 44100 * 3};
  // Full scale is where the step from 24 to 16 bits can overflow: 8388607 / 256 is 32767.996,
  // which rounds to 32768 and has to be held at 32767. The negative end, -8388608 / 256, is
  // exactly -32768 and fits.
  shape.sample = [](int, int64_t index) {
    return index < 44100 ? 0 : index < 88200 ? 8388607 : -8388608;
  };
  std::string flac = dir.Write("a.flac", FlacBytes(shape));
  KorvenResult result = RunKorven({"/nologo", "/kif", "a.flac"}, "", dir.path());
  EXPECT_EQ(result.exitCode, 0);
  Stream stream{.bits = 24, .total = 44100 * 3};
  EXPECT_EQ(NormalizeBatchOutput(result.out), Converted(flac, stream, dir.File("a.mp3")));
  std::vector<int16_t> samples;
  // 44100 * 2 values for each level, since a second of stereo holds two samples per frame.
  for (int16_t value : {0, 32767, -32768}) samples.insert(samples.end(), 44100 * 2, value);
  EXPECT_EQ(ScopedTempDir::Read(dir.File("a.wav")),
            WavHeaderBytes(2, 44100, 44100 * 3 * 4) + Samples16(samples));
  EXPECT_EQ(ScopedTempDir::Names(dir.path()), (std::vector<std::string>{"a.flac", "a.mp3", "a.wav"}));
}

// Runs depths below, at and above 16 bits and one, two and six channels through the decode. Every
// row has its own folder, so the fixed name a.flac and the files made from it cannot meet those of
// another row.
TEST(FlacSource, DepthsAndChannelCounts) {
  struct Row {
    int channels;
    int bits;
  } rows[] = {{1, 16}, {2, 8}, {2, 12}, {6, 16}, {2, 20}, {2, 32}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.channels) + " channels, " + std::to_string(row.bits) + " bits");
    ScopedTempDir dir;
    FlacShape shape{
        .channels = row.channels, .sampleRate = 32000, .bitsPerSample = row.bits, .frames = 32000};
    std::string flac = dir.Write("a.flac", FlacBytes(shape));
    // /kif keeps the WAV file for the sample comparison, and /ai prints the source details, which
    // show the format the encoder was given.
    KorvenResult result = RunKorven({"/nologo", "/kif", "/ai", "a.flac"}, "", dir.path());
    EXPECT_EQ(result.exitCode, 0);
    // The intermediate file has at most two channels, while the stream lines go on stating the
    // source's own count.
    int written = std::min(row.channels, 2);
    Stream stream{.rate = 32000, .channels = row.channels, .bits = row.bits, .total = 32000};
    std::string wav = dir.File("a.wav");
    char report[512];
    snprintf(report, sizeof report,
             "SOURCE DETAILS\r\n       File: %s\r\n   Channels: %d\r\nSamples/sec: 32000\r\n"
             "  Bytes/sec: %d\r\nBlock align: %d\r\nBits/sample: 16\r\n",
             wav.c_str(), written, 32000 * written * 2, written * 2);
    // Six channels at 16 bits give 44 + 32000 * 6 * 2 = 384044 bytes against 128044 in the
    // intermediate file. For 8-bit stereo it is the other way round: 64044 bytes of PCM become
    // 128044.
    const uint64_t pcm = 44 + 32000 * row.channels * ((row.bits + 7) / 8);
    std::string mixed =
        row.channels > 2 ? "Mixed down from " + std::to_string(row.channels) + " channels to stereo.\r\n"
                         : "";
    // The mixdown line and the source details come after the decode's success line and before the
    // encode, which is why Converted cannot be used here.
    std::string expected = "Decoding FLAC " + flac + "\r\n" + StreamLines(stream) +
                           "FLAC decode successful.  T\r\n" + mixed + report +
                           "\r    \rMP3 encode successful.  T\r\n" +
                           SizeLines(flac, 44 + 32000 * written * 2, dir.File("a.mp3"), pcm);
    EXPECT_EQ(NormalizeBatchOutput(result.out), expected);
    // The mix itself is the converter's test.
    if (row.channels > 2) continue;
    std::vector<int16_t> samples;
    // Frame by frame with the channels inside, the interleaved order of samples in a WAV file.
    for (int64_t i = 0; i < shape.frames; ++i)
      for (int c = 0; c < written; ++c) {
        // Scales by a power of two to 16 bits: an 8-bit value of 100 becomes 100 * 256 = 25600, a
        // 20-bit value of 100 becomes 100 / 16 = 6.25. As a double it keeps the fraction for the
        // rounding below.
        double v = std::ldexp(static_cast<double>(ShapeSample(shape, c, i)), 16 - row.bits);
        // Rounds to the nearest value, halves away from zero, and clamps before the cast: the
        // 20-bit maximum 524287 / 16 rounds to 32768, which an int16_t cannot hold.
        samples.push_back(static_cast<int16_t>(std::clamp(std::round(v), -32768.0, 32767.0)));
      }
    EXPECT_EQ(ScopedTempDir::Read(wav),
              WavHeaderBytes(written, 32000, 32000 * written * 2) + Samples16(samples));
  }
}

TEST(FlacSource, StreamWithoutTotalShowsNoPercentageAndGetsAFullHeader) {
  ScopedTempDir dir;
  // A total of 0 in the stream information means an unknown length in FLAC, so the decoder learns
  // the real 66150 frames only by reaching the end.
  std::string flac = dir.Write("a.flac", WithStatedTotal(FlacBytes({.frames = 66150}), 0));
  KorvenResult result = RunKorven({"/nologo", "/kif", "a.flac"}, "", dir.path());
  EXPECT_EQ(result.exitCode, 0);
  Stream stream{.total = 0};
  // Searches the raw output, because the normalized text has no percentages and could not show
  // that none came between the duration and the success line.
  EXPECT_NE(
      result.out.find("  Total samples: 0\r\n       Duration: 0:00\r\nFLAC decode successful."),
      std::string::npos)
      << result.out;
  // Converted would work out the file size from the stated total of 0 and expect a mere 44 bytes,
  // so the real frame count goes in here.
  EXPECT_EQ(NormalizeBatchOutput(result.out),
            Decoded(flac, stream) + SizeLines(flac, 44 + 66150 * 4, dir.File("a.mp3")));
  std::string wav = ScopedTempDir::Read(dir.File("a.wav"));
  // The header must state the 66150 * 4 = 264600 bytes really written, although that number was
  // not known when the decode began.
  EXPECT_EQ(wav.substr(0, 44), WavHeaderBytes(2, 44100, 66150 * 4));
  EXPECT_EQ(wav.size(), 44u + 66150 * 4);
}

// One total below and one above the real 44100 frames. Unlike a total of 0, which counts as
// unknown, either one ends the process with exit code 1.
TEST(FlacSource, StatedTotalThatIsWrongFailsTheDecode) {
  for (uint64_t stated : {1000ull, 500000ull}) {
    SCOPED_TRACE(stated);
    ScopedTempDir dir;
    std::string flac = dir.Write("a.flac", WithStatedTotal(FlacBytes({.frames = 44100}), stated));
    KorvenResult result = RunKorven({"/nologo", "/kif", "a.flac"}, "", dir.path());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.out.find("\r\nFailed to decode FLAC.\r\n"), std::string::npos);
    // Begins after the stated number, so that the same text fits both rounds of the loop.
    EXPECT_NE(result.out.find(" samples stated, 44,100 decoded.\r\n"), std::string::npos)
        << result.out;
    // A failed decode leaves no WAV file even with /kif, and no MP3 file is begun.
    EXPECT_EQ(ScopedTempDir::Names(dir.path()), std::vector<std::string>{"a.flac"});
  }
}

TEST(FlacSource, ExtensionInAnyLetterCase) {
  ScopedTempDir dir;
  std::string flac = dir.Write("A.FLAC", FlacBytes({.frames = 22050}));
  KorvenResult result = RunKorven({"/nologo", "A.FLAC"}, "", dir.path());
  EXPECT_EQ(result.exitCode, 0);
  // The target keeps the letter case of the source's base name and takes a lower-case ending:
  // A.FLAC becomes A.mp3.
  EXPECT_EQ(NormalizeBatchOutput(result.out), Converted(flac, {.total = 22050}, dir.File("A.mp3")));
  EXPECT_EQ(ScopedTempDir::Names(dir.path()), (std::vector<std::string>{"A.FLAC", "A.mp3"}));
}

TEST(FlacSource, ExistingIntermediateNameIsNeverTouched) {
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "/kif" : "without /kif");
    ScopedTempDir dir;
    std::string flac = dir.Write("a.flac", FlacBytes({.frames = 22050}));
    // 100 frames, far shorter than the decoded 22050, so any overwriting would show in the content
    // and in the size.
    std::string mine = WavBytes({.frames = 100});
    dir.Write("a.wav", mine);
    std::vector<std::string> args = {"/nologo", "a.flac"};
    if (keep) args.insert(args.begin() + 1, "/kif");
    KorvenResult result = RunKorven(args, "", dir.path());
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(NormalizeBatchOutput(result.out), Converted(flac, {.total = 22050}, dir.File("a.mp3")));
    EXPECT_EQ(ScopedTempDir::Read(dir.File("a.wav")), mine);
    std::vector<std::string> expected = {"a.flac", "a.mp3", "a.wav"};
    // A kept intermediate file moves to a numbered name when a.wav is taken. It goes to the front
    // of the list because the names are compared in sorted order, where "a.1" comes before "a.f".
    if (keep) expected.insert(expected.begin(), "a.1.wav");
    EXPECT_EQ(ScopedTempDir::Names(dir.path()), expected);
    if (keep) {
      EXPECT_EQ(fs::file_size(dir.File("a.1.wav")), 44u + 22050 * 4);
    }
  }
}

// A source without a comment block is no failure: the MP3 file still gets a tag, with its basic
// fields empty, and no line about it is printed.
TEST(FlacSource, NoCommentBlockCopiesEmptyFields) {
  ScopedTempDir dir;
  std::string flac = dir.Write("a.flac", FlacBytes({.frames = 22050, .commentBlock = false}));
  KorvenResult result = RunKorven({"/nologo", "a.flac"}, "", dir.path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(NormalizeBatchOutput(result.out), Converted(flac, {.total = 22050}, dir.File("a.mp3")));
  EXPECT_EQ(ReadBasicTags(dir.File("a.mp3")), BasicTagValues{.present = true});
}

// Files that libFLAC decodes and reads whole keep every tag and picture; what cannot be read
// is left out with a line naming it.
TEST(FlacSource, EveryTagLibFlacReadsArrives) {
  ScopedTempDir dir;
  FlacPicture cover{.type = 3, .mimeType = "image/png", .description = "", .data = "PNGBYTES"};
  FlacPicture back{.type = 4, .mimeType = "image/jpeg", .description = "back", .data = "JPEG"};
  FlacParts parts = SplitFlac(FlacBytes(
      {.frames = 22050,
       .comments = {{"TITLE", "Cafe au lait"},
                    {"ARTIST", "The Artist"},
                    {"TRACKNUMBER", "abc"},
                    {"DATE", "garbage"},
                    {"METADATA_BLOCK_PICTURE", Base64(PictureBody(back))},
                    {"COVERART", Base64("GIFDATA")},
                    {"COVERARTMIME", "image/gif"}},
       .pictures = {cover}}));
  // After the stream information: an empty PICTURE and an empty CUESHEET block, and one
  // picture whose description length runs past its block.
  FlacPicture broken{.type = 3, .mimeType = "image/png", .description = "x", .data = "DATA"};
  std::string overrun = PictureBody(broken);
  // Offset 20 is the lowest byte of the description's big-endian length: 4 bytes of picture type,
  // 4 of MIME length and the 9 characters of "image/png" come before that 4-byte field. The stated
  // length goes from 1 to 100, past the end of the block.
  overrun[4 + 4 + 9 + 3] = 100;
  // Inserted behind the stream information, the three blocks get the numbers 1 to 3, which the
  // expected lines below rely on. Block 2, the empty cue sheet, gets no line.
  parts.blocks.insert(parts.blocks.begin() + 1,
                      {{FLAC__METADATA_TYPE_PICTURE, ""}, {FLAC__METADATA_TYPE_CUESHEET, ""},
                       {FLAC__METADATA_TYPE_PICTURE, overrun}});
  // A title in Latin-1, which is not UTF-8.
  std::string bytes = JoinFlac(parts);
  // Replaces 4 bytes by 4 bytes in the joined file, so the lengths stored around the title still
  // hold. A replacement of another length would break the whole comment block.
  bytes.replace(bytes.find("Cafe au"), 4, "Caf\xE9");
  std::string flac = dir.Write("a.flac", bytes);
  KorvenResult result = RunKorven({"/nologo", "a.flac"}, "", dir.path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.out.find("\r\nLeft out metadata block 1 (a picture block): its lengths "
                            "overrun it.\r\nLeft out metadata block 3 (a picture block): its "
                            "lengths overrun it.\r\n"),
            std::string::npos)
      << result.out;
  std::string mp3 = dir.File("a.mp3");
  // The lone byte E9 is taken as Latin-1 and arrives as the UTF-8 pair C3 A9.
  EXPECT_EQ(ReadBasicTags(mp3).title, "Caf\xC3\xA9 au lait");
  std::vector<std::string> frames = Id3v2Frames(mp3);
  // A track number or date that is not a number is kept as text in a TXXX frame under its FLAC
  // field name instead of being dropped.
  for (const char* frame : {"TIT2=Caf\xC3\xA9 au lait", "TPE1=The Artist", "TXXX:TRACKNUMBER=abc",
                            "TXXX:DATE=garbage"}) {
    EXPECT_NE(std::find(frames.begin(), frames.end(), frame), frames.end()) << frame;
  }
  // The order is part of the check: the picture from the comment field, then the one from the
  // picture block, then COVERART, which arrives as type 3 with the MIME type from COVERARTMIME.
  // The broken picture must not appear.
  EXPECT_EQ(ReadId3v2(mp3).pictures,
            (std::vector<Id3v2Picture>{{4, "image/jpeg", "back", "JPEG"},
                                       {3, "image/png", "", "PNGBYTES"},
                                       {3, "image/gif", "", "GIFDATA"}}));

  // The stream information after the comment block: libFLAC decodes such a file.
  FlacParts moved = SplitFlac(FlacBytes({.frames = 22050, .comments = kAllSeven}));
  std::swap(moved.blocks[0], moved.blocks[1]);
  // Makes sure the swap really put the comment block first; with another block layout the rest of
  // the test would prove nothing.
  ASSERT_EQ(moved.blocks[0].type, FLAC__METADATA_TYPE_VORBIS_COMMENT);
  dir.Write("b.flac", JoinFlac(moved));
  result = RunKorven({"/nologo", "b.flac"}, "", dir.path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(ReadBasicTags(dir.File("b.mp3")).title, "Café");
}

TEST(FlacSource, Mp3ThatCannotBeWrittenAfterTheEncodeFailsTheFile) {
  // The skip works at run time only, so the #if is needed as well to keep code for POSIX systems
  // out of a Windows build.
  SKIP_ON_WINDOWS("a shell with a umask and setpriv");
#if !defined(_WIN32)
  // Files created under umask 222 are read-only for everyone: the encoder writes the MP3
  // through the handle that created it, but the engine cannot open it again to write the Info
  // frame, nor TagLib to write the tags. Root loses the capabilities that would let it write
  // anyway. Such an MP3 is not finished: the failure line of code 7, and nothing is left.
  ScopedTempDir dir;
  std::string flac = dir.Write("a.flac", FlacBytes({.frames = 22050, .comments = kAllSeven}));
  // Stands at the target's name before the run, to show that a failed conversion leaves an earlier
  // MP3 file as it was.
  std::string old = dir.Write("a.mp3", "the old MP3");
  KorvenResult result = RunMeetingPermissions(
      {std::string(KORVEN_BIN_DIR) + "/korven", "/nologo", "a.flac"}, dir.path(), "umask 222; ");
  // A failure while encoding is reported in a line and leaves the exit code at 0, unlike a failed
  // decode, which ends the process with 1.
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(NormalizeBatchOutput(result.out),
            "Decoding FLAC " + flac + "\r\n" + StreamLines({.total = 22050}) +
                "FLAC decode successful.  T\r\nFailed, code 7: Failed to write data to the "
                "target file\r\n");
  // Neither the intermediate WAV file nor an unfinished MP3 file may remain beside the old one.
  EXPECT_EQ(ScopedTempDir::Names(dir.path()), (std::vector<std::string>{"a.flac", "a.mp3"}));
  EXPECT_EQ(ScopedTempDir::Read(old), "the old MP3");
#endif
}

TEST(FlacSource, FailedEncodeRemovesTheIntermediateFileEvenWithKif) {
  // The relative target resolves against each source's folder: x/out/ is missing, y/out/ not.
  ScopedTempDir dir;
  fs::create_directories(dir.File("x"));
  fs::create_directories(dir.File("y/out"));
  std::string a = dir.Write("x/a.flac", FlacBytes({.frames = 22050}));
  std::string b = dir.Write("y/b.flac", FlacBytes({.frames = 22050}));
  // Both sources stand in one argument, separated by a semicolon, so the second also shows that
  // the batch goes on after a failed encode.
  KorvenResult result =
      RunKorven({"/nologo", "/kif", a + ";" + b, NativeSlashes("out/o.mp3")}, "", dir.path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(NormalizeBatchOutput(result.out),
            "Decoding FLAC " + a + "\r\n" + StreamLines({.total = 22050}) +
                "FLAC decode successful.  T\r\nFailed, code 6: Failed to create the target "
                "file\r\n\r\n" +
                Converted(b, {.total = 22050}, dir.File("y/out/o.mp3")));
  EXPECT_EQ(ScopedTempDir::Names(dir.File("x")), std::vector<std::string>{"a.flac"});
  // The same run keeps b.wav, because /kif applies once the encode has succeeded.
  EXPECT_EQ(ScopedTempDir::Names(dir.File("y")), (std::vector<std::string>{"b.flac", "b.wav", "out"}));
}

TEST(FlacSource, TargetThatIsTheSourceOrTheIntermediateFileFailsBeforeAnythingIsWritten) {
  SKIP_ON_WINDOWS(kSymbolicLinks);
  ScopedTempDir dir;
  std::string bytes = FlacBytes({.frames = 22050});
  std::string flac = dir.Write("a.flac", bytes);
  std::string mine = WavBytes({.frames = 100});
  dir.Write("a.wav", mine);
  // The links reach the source by a symbolic and a hard link and the existing a.wav by a symbolic
  // one. None of these targets has the same path text as the file it leads to, so comparing paths
  // as strings would miss all three.
  fs::create_symlink(flac, dir.File("to-flac.mp3"));
  fs::create_hard_link(flac, dir.File("hard.mp3"));
  fs::create_symlink(dir.File("a.wav"), dir.File("to-wav.mp3"));
  for (const char* target : {"to-flac.mp3", "hard.mp3", "to-wav.mp3"}) {
    SCOPED_TRACE(target);
    KorvenResult result = RunKorven({"/nologo", "/kif", "a.flac", target}, "", dir.path());
    EXPECT_EQ(result.exitCode, 0);
    // Compared without normalizing: the refusal comes before the decode, so there are no times or
    // percentages in the output.
    EXPECT_EQ(result.out,
              "Decoding FLAC " + flac + "\r\nFailed, code 6: Failed to create the target file\r\n");
    EXPECT_EQ(ScopedTempDir::Read(flac), bytes);
    EXPECT_EQ(ScopedTempDir::Read(dir.File("a.wav")), mine);
    EXPECT_EQ(ScopedTempDir::Names(dir.path()), (std::vector<std::string>{"a.flac", "a.wav", "hard.mp3",
                                                           "to-flac.mp3", "to-wav.mp3"}));
  }
}

TEST(FlacSource, TargetLinkedToTheIntermediateNameIsRefusedByTheEncode) {
  SKIP_ON_WINDOWS(kSymbolicLinks);
  // The link leads to where the intermediate file will be: the decode runs, the encode refuses
  // its source as the target, and the intermediate file goes.
  ScopedTempDir dir;
  std::string flac = dir.Write("a.flac", FlacBytes({.frames = 22050}));
  // The link is dangling at this point, as a.wav does not exist yet; there is no file to compare
  // with until the decode has created it.
  fs::create_symlink(dir.File("a.wav"), dir.File("t.mp3"));
  KorvenResult result = RunKorven({"/nologo", "/kif", "a.flac", "t.mp3"}, "", dir.path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(NormalizeBatchOutput(result.out), "Decoding FLAC " + flac + "\r\n" +
                                       StreamLines({.total = 22050}) +
                                       "FLAC decode successful.  T\r\nFailed, code 6: Failed to "
                                       "create the target file\r\n");
  // The link itself stays, and the file it led to is gone in spite of /kif.
  EXPECT_EQ(ScopedTempDir::Names(dir.path()), (std::vector<std::string>{"a.flac", "t.mp3"}));
}

TEST(FlacSource, FileThatIsNotFlacEndsTheProcess) {
  ScopedTempDir dir;
  std::string bad = dir.Write("a.flac", "This is not a FLAC file at all.\n");
  std::string mine = WavBytes({.frames = 100});
  dir.Write("a.wav", mine);
  // A good source behind the bad one. That no b.mp3 appears shows that a failed decode ends the
  // whole batch, not just its own file.
  dir.Write("b.wav", WavBytes({.frames = 4410}));
  KorvenResult result = RunKorven({"/nologo", "a.flac;b.wav"}, "", dir.path());
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "Decoding FLAC " + bad +
                            "\r\n\r\nFailed to decode FLAC.\r\n"
                            "FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC\r\n"
                            "FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC\r\n"
                            "No stream information block; no audio frame; 2 decoding errors.\r\n");
  // Nothing written, nothing else converted, the file at the intermediate name untouched.
  EXPECT_EQ(ScopedTempDir::Names(dir.path()), (std::vector<std::string>{"a.flac", "a.wav", "b.wav"}));
  EXPECT_EQ(ScopedTempDir::Read(dir.File("a.wav")), mine);
}

TEST(FlacSource, OggContainerIsRefused) {
  SKIP_ON_WINDOWS(kNoOgg);
  ScopedTempDir dir;
  std::string ogg = dir.Write("a.flac", FlacBytes({.frames = 22050, .ogg = true}));
  KorvenResult result = RunKorven({"/nologo", "a.flac"}, "", dir.path());
  // The container is refused while the decoder is being set up, so the expected output has no
  // stream lines, and no intermediate file is left.
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "Decoding FLAC " + ogg +
                            "\r\n\r\nFailed to decode FLAC.\r\nError initializing decoder: "
                            "FLAC__STREAM_DECODER_INIT_STATUS_UNSUPPORTED_CONTAINER\r\n");
  EXPECT_EQ(ScopedTempDir::Names(dir.path()), std::vector<std::string>{"a.flac"});
}

TEST(FlacSource, DamagedStreamFailsTheDecode) {
  ScopedTempDir dir;
  std::string bytes = FlacBytes({.frames = 44100});
  // Starts in the middle, so the stream information and the first frames still decode and the
  // failure comes with output already written. XOR with 0x55 changes every byte it touches,
  // whatever its value.
  for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 2000; ++i) bytes[i] ^= 0x55;
  std::string flac = dir.Write("a.flac", bytes);
  KorvenResult result = RunKorven({"/nologo", "a.flac"}, "", dir.path());
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.out.find("FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC\r\n"), std::string::npos);
  // Frames lost on the way also make the checksum over all samples differ, and the messages must
  // name both.
  EXPECT_NE(result.out.find("MD5 signature mismatch"), std::string::npos) << result.out;
  EXPECT_EQ(ScopedTempDir::Names(dir.path()), std::vector<std::string>{"a.flac"});
}

#if !defined(_WIN32)  // for the stop tests
// A batch of the long FLAC file (linked into dir) and a WAV file after it.
std::vector<std::string> LongBatch(const ScopedTempDir& dir) {
  // A link instead of a copy of the 20-minute file. The intermediate file is made beside the link,
  // so the folder listing would show one left behind.
  fs::create_symlink(LongFlacPath(), dir.File("long.flac"));
  dir.Write("b.wav", WavBytes({.frames = 4410}));
  return {"/nologo", "long.flac;b.wav"};
}

std::string AbortedOutput(const ScopedTempDir& dir) {
  // 44100 * 60 * 20 = 52920000 samples, printed as 20:00. The output ends with the abort, without
  // a line for b.wav.
  return "Decoding FLAC " + dir.File("long.flac") + "\r\n" +
         StreamLines({.total = 44100ULL * 60 * 20}) +
         "\r\nFailed to decode FLAC.\r\nAborted by the user.\r\n";
}
#endif

TEST(FlacSource, EscapeDuringTheDecodeEndsTheProcess) {
  SKIP_ON_WINDOWS(kPseudoTerminal);
#if !defined(_WIN32)
  ScopedTempDir dir;
  KorvenProcess process(LongBatch(dir), KorvenProcess::Mode::kTerminal, dir.path());
  // The first percentage proves that the decode is running and reporting. A key sent earlier could
  // arrive before the program reads the terminal.
  ASSERT_TRUE(process.WaitForOutput("%\r"));
  process.Write("\x1b");
  KorvenResult result = process.Finish();
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(NormalizeBatchOutput(result.out), AbortedOutput(dir));
  // The partly written WAV file is removed, and a missing b.mp3 shows that the stop ended the
  // batch too.
  EXPECT_EQ(ScopedTempDir::Names(dir.path()), (std::vector<std::string>{"b.wav", "long.flac"}));
  // The program reads single keys during the decode, so it must put the terminal back into line
  // mode before it ends, even when it is stopped.
  EXPECT_TRUE(process.LineMode());
#endif
}

TEST(FlacSource, StopSignalDuringTheDecodeEndsTheProcess) {
  SKIP_ON_WINDOWS(kSignals);
#if !defined(_WIN32)
  for (int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    ScopedTempDir dir;
    // Runs on pipes, without a terminal, so the stop can come only from the signal and not from a
    // key.
    KorvenProcess process(LongBatch(dir), KorvenProcess::Mode::kPipes, dir.path());
    ASSERT_TRUE(process.WaitForOutput("%\r"));
    process.Signal(sig);
    KorvenResult result = process.Finish();
    // Exit code 1 and the full abort text show that the program caught the signal and ended by
    // itself, with its cleaning up done, rather than being killed by it.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(NormalizeBatchOutput(result.out), AbortedOutput(dir));
    EXPECT_EQ(ScopedTempDir::Names(dir.path()), (std::vector<std::string>{"b.wav", "long.flac"}));
  }
#endif
}

TEST(FlacSource, CtrlCOnTheTerminalDuringTheDecodeRestoresIt) {
  SKIP_ON_WINDOWS(kPseudoTerminal);
#if !defined(_WIN32)
  ScopedTempDir dir;
  KorvenProcess process(LongBatch(dir), KorvenProcess::Mode::kTerminal, dir.path());
  ASSERT_TRUE(process.WaitForOutput("%\r"));
  // The terminal turns this byte into a signal only while its signal characters are on, so the key
  // mode of the decode must leave them on.
  process.Write("\x03");  // the terminal's interrupt character: SIGINT
  KorvenResult result = process.Finish();
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(NormalizeBatchOutput(result.out), AbortedOutput(dir));
  EXPECT_EQ(ScopedTempDir::Names(dir.path()), (std::vector<std::string>{"b.wav", "long.flac"}));
  // The way out through a signal has to restore the terminal just as the Escape key's does, or the
  // user's shell would be left without line editing.
  EXPECT_TRUE(process.LineMode());
#endif
}

}  // namespace
