// The frame walk of Mp3Analysis on files from the engine library with damage added by byte
// edits; the expected offsets come from the engine tests' own frame walker.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/analysis_test_support.h"

using namespace analysis_test;

namespace {

// The bytes of a frame with a valid header and nothing but zeros after it, so that no byte of
// it can be taken for a frame start.
std::string SilentFrame(uint8_t b1, uint8_t b2, int32_t length) {
  // The length must be at least 3, since bytes 0 to 2 are written without a check. Byte 3 stays
  // zero, so the header states no padding, and stereo as its channel mode.
  std::string frame(static_cast<size_t>(length), '\0');
  frame[0] = '\xFF';
  frame[1] = static_cast<char>(b1);
  frame[2] = static_cast<char>(b2);
  return frame;
}

// Replaces the frame at offset with a damaged header (byte 2 = b2) and a zeroed body.
std::string DamageFrame(std::string mp3, const Mp3Frame& frame, uint8_t b2) {
  // The frame is overwritten in place and the text keeps its size, so the frames after it stay at
  // the offsets FramesOf gave. The header bytes go in after the fill, which would wipe them
  // otherwise. The caller's text is untouched, because mp3 is taken by value.
  std::fill(mp3.begin() + static_cast<long>(frame.offset),
            mp3.begin() + static_cast<long>(frame.offset + frame.length), '\0');
  mp3[frame.offset] = '\xFF';
  mp3[frame.offset + 1] = '\xFB';
  mp3[frame.offset + 2] = static_cast<char>(b2);
  return mp3;
}

// One input of the walk and what it must lead to. The input and the expected problem text are
// functions, run only when the loop reaches their case. The last two defaults are the values of a
// walk that met no bad frame.
struct WalkCase {
  const char* name;
  std::function<std::string()> build;
  int32_t frames, badFrames;
  std::function<std::string()> problems;
  int32_t firstBadOffset = -1;
  // The four bytes at the first bad offset, read least significant first: "JUNK" is 4A 55 4E 4B
  // and gives 0x4B4E554A.
  uint32_t signature = 0;
};

TEST(FrameWalk, CountsFramesAndReportsWhatIsMissing) {
  const std::string mp3 = EncodeMp3({});  // an Info frame, then N - 1 audio frames
  const auto frames = FramesOf(mp3);
  // The cases index frames up to f[5] and need intact frames after it, so a shorter encoding has
  // to stop the test here.
  ASSERT_GT(frames.size(), 8u);
  ASSERT_TRUE(frames[0].info);
  const int32_t n = static_cast<int32_t>(frames.size());
  const auto& f = frames;
  const std::string second = EncodeMp3({.sampleRate = 48000, .infoFrame = false});
  const std::string mpeg2 = EncodeMp3({.sampleRate = 22050, .kbps = 64, .infoFrame = false});
  const int32_t n48 = static_cast<int32_t>(FramesOf(second).size());
  const int32_t n22 = static_cast<int32_t>(FramesOf(mpeg2).size());
  // 522 is the length the header implies: 144 * 160000 / 44100 = 522.4, cut to 522. With another
  // length the next Layer 3 frame would not start where the walk looks for it, and a bad frame
  // would be reported too.
  const std::string layer2 = SilentFrame(0xFD, 0x90, 522);  // MPEG-1 Layer 2, 160 kbps
  // Shared by the three cases that break the stream at f[5]: the walk names the place where a
  // frame was due and the last good frame that led it there.
  const std::string missingAfter4 = "Missing frame at " + Text(f[5].offset) +
                                    ". Previous frame at " + Text(f[4].offset) +
                                    " was supposed to be " + Text(f[4].length) + " bytes.\r\n";

  // A bad stretch counts as one frame in both counters, however long it is. Junk put between
  // frames therefore gives n - 1 audio frames + 1 = n, while damaging an existing frame leaves the
  // total at n - 1. The lambdas capture the locals above by reference, which works because they
  // run within this test.
  const WalkCase cases[] = {
      {"a clean file; the Info frame is not counted", [&] { return mp3; }, n - 1, 0,
       [] { return ""; }},
      {"junk at the start", [&] { return "JUNK" + mp3; }, n, 1,
       [] { return "Missing frame at 0.\r\n"; }, 0, 0x4B4E554A},
      {"junk between frames",
       [&] { return mp3.substr(0, f[5].offset) + "xxxxxxxxxx" + mp3.substr(f[5].offset); }, n, 1,
       [&] { return missingAfter4; }, static_cast<int32_t>(f[5].offset), 0x7878'7878},
      {"a free-format frame", [&] { return DamageFrame(mp3, f[5], 0x00); }, n - 1, 1,
       [&] { return missingAfter4; }, static_cast<int32_t>(f[5].offset), 0x0000FBFF},
      {"bit-rate index 15", [&] { return DamageFrame(mp3, f[5], 0xF0); }, n - 1, 1,
       [&] { return missingAfter4; }, static_cast<int32_t>(f[5].offset), 0x00F0FBFF},
      {"a RIFF header in front is stepped over silently",
       [&] { return "RIFF" + std::string(40, 'r') + mp3; }, n - 1, 0, [] { return ""; }},
      {"a RIFF header without any 0xFF after it ends the walk",
       [] { return "RIFF" + std::string(40, 'r'); }, 0, 0, [] { return ""; }},
      {"a last frame cut off by the end of the file",
       [&] { return mp3.substr(0, mp3.size() - 100); }, n - 1, 0, [] { return ""; }},
      {"no frame at all", [] { return std::string("no frames here"); }, 1, 1,
       [] { return "Missing frame at 0.\r\n"; }, 0, 0x66206F6E},
      {"an empty file", [] { return std::string(); }, 0, 0, [] { return ""; }},
      {"the sample rate changes: every later frame is reported", [&] { return mp3 + second; },
       n - 1 + n48, 0,
       [&] {
         std::string lines;
         // Frames are compared with the 44100 Hz the file began with and not with their neighbour,
         // so the message comes again for each frame of the second part. FramesOf counts offsets
         // from the start of second, hence the added mp3.size().
         for (const auto& frame : FramesOf(second)) {
           lines += "The frame at " + Text(mp3.size() + frame.offset) +
                    " changes the sample rate from 44100 to 48000.\r\n";
         }
         return lines;
       }},
      {"MPEG-2 frames after MPEG-1 ones", [&] { return mp3 + mpeg2; }, n - 1 + n22, 0,
       [&] {
         std::string lines;
         for (const auto& frame : FramesOf(mpeg2)) {
           const std::string at = "The frame at " + Text(mp3.size() + frame.offset);
           // Two properties change at the same frame; the sample rate line has to come before the
           // version line.
           lines += at + " changes the sample rate from 44100 to 22050.\r\n" + at +
                    " changes the MPEG version from MPEG 1 to MPEG 2.\r\n";
         }
         return lines;
       }},
      {"one Layer 2 frame among Layer 3 ones",
       [&] { return mp3.substr(0, f[3].offset) + layer2 + mp3.substr(f[3].offset); }, n, 0,
       [&] {
         // Only the inserted frame is named. The Layer 3 frames after it match the start of the
         // file again and give no message.
         return "The frame at " + Text(f[3].offset) +
                " changes the MPEG layer from Layer 3 to Layer 2.\r\n";
       }},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh analysis for each case, because the counters and the problem text add up during a
    // scan.
    Mp3Analysis analysis;
    EXPECT_TRUE(Scan(analysis, c.build()));
    EXPECT_EQ(analysis.frameCount, c.frames);
    EXPECT_EQ(analysis.badFrameCount, c.badFrames);
    EXPECT_EQ(Problems(analysis), c.problems());
    EXPECT_EQ(analysis.firstBadFrameOffset, c.firstBadOffset);
    EXPECT_EQ(analysis.firstBadFrameSignature, c.signature);
  }
}

TEST(FrameWalk, LastFrameTruncationMeasuresTheRunIntoTrailingTags) {
  const std::string mp3 = EncodeMp3({});
  // The tag gives the walk a known end of the audio. Taking 100 bytes off the last frame while its
  // header still states the full length makes that frame reach 100 bytes into the tag.
  const std::string tag = Id3v1Tag({.title = "t"});
  struct {
    const char* name;
    std::string bytes;
    int32_t truncation;
  } cases[] = {
      {"frames that end where the tag begins", mp3 + tag, 0},
      {"the last frame runs 100 bytes into the tag", mp3.substr(0, mp3.size() - 100) + tag, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Mp3Analysis analysis;
    EXPECT_TRUE(Scan(analysis, c.bytes));
    EXPECT_EQ(analysis.lastFrameTruncation, c.truncation);
    EXPECT_EQ(analysis.badFrameCount, 0);
  }
  // Cut off by the end of the file, without tags: the walk ends silently.
  Mp3Analysis analysis;
  EXPECT_TRUE(Scan(analysis, mp3.substr(0, mp3.size() - 100)));
  // Below zero tells this apart from the 0 of frames that end exactly at a tag.
  EXPECT_LT(analysis.lastFrameTruncation, 0);
}

TEST(FrameWalk, GathersStatisticsOfEveryKind) {
  struct {
    const char* name;
    Mp3Shape spec;
    // The first three serve as indexes into the counter arrays of the analysis, so each has to be
    // the value the frame header holds.
    int32_t version, channelMode, emphasis, samplesPerFrame, sampleRate;
    bool crc;
  } cases[] = {
      {"MPEG-1 joint stereo with CRC", {.crc = true}, kMpeg1, kJointStereo, 0, 1152, 44100, true},
      {"MPEG-2 mono",
       {.sampleRate = 22050, .mode = kMonoMode, .kbps = 64},
       kMpeg2,
       kMono,
       0,
       576,
       22050,
       false},
      {"MPEG-2.5 stereo, emphasis 50/15",
       {.sampleRate = 11025, .mode = kStereoMode, .kbps = 64, .emphasis = 1},
       kMpeg25,
       kStereo,
       1,
       576,
       11025,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string mp3 = EncodeMp3(c.spec);
    const auto frames = FramesOf(mp3);
    const int32_t audioFrames = static_cast<int32_t>(frames.size()) - 1;  // without Info
    Mp3Analysis analysis;
    ASSERT_TRUE(Scan(analysis, mp3));
    // The expected counts leave out one frame for Info, so they hold only if that header was
    // recognised.
    ASSERT_TRUE(analysis.hasXingHeader);
    EXPECT_EQ(analysis.frameCount, audioFrames);
    EXPECT_EQ(analysis.versionFrames[c.version], audioFrames);
    EXPECT_EQ(analysis.layerFrames[kLayer3], audioFrames);
    EXPECT_EQ(analysis.channelModeFrames[c.channelMode], audioFrames);
    EXPECT_EQ(analysis.emphasisFrames[c.emphasis], audioFrames);
    EXPECT_EQ(analysis.crcFrames, c.crc ? audioFrames : 0);
    // Widened before the multiplication, to match the 64-bit total.
    EXPECT_EQ(analysis.sampleTotal, static_cast<int64_t>(audioFrames) * c.samplesPerFrame);
    EXPECT_EQ(analysis.minSampleRate, c.sampleRate);
    EXPECT_EQ(analysis.maxSampleRate, c.sampleRate);
    EXPECT_EQ(analysis.minBitRate, analysis.maxBitRate);
    // Whole seconds, rounded down: 40 frames of 1152 samples at 44100 Hz are 46080 / 44100, which
    // gives 1.
    EXPECT_EQ(analysis.durationSeconds, audioFrames * c.samplesPerFrame / c.sampleRate);
    EXPECT_EQ(analysis.firstFrame.offset, 0);  // the Info frame is the first frame
  }
}

// Counts every frame many times over, as a file of many hours would.
class WeightedAnalysis : public Mp3Analysis {
 public:
  explicit WeightedAnalysis(int32_t weight) : weight_(weight) {}
  bool accumulateFrame(const MpegFrameHeader& header) override {
    // The qualified call runs the base class's counting; an unqualified one would call this
    // override again without end. The base results are dropped and the frame gives a single false.
    for (int32_t i = 0; i < weight_; ++i) Mp3Analysis::accumulateFrame(header);
    return false;
  }

 private:
  int32_t weight_;
};

TEST(FrameWalk, DurationOfMoreThan13HoursKeepsItsSampleCount) {
  const std::string mp3 = EncodeMp3({.kbps = 32, .infoFrame = false});
  const int64_t frames = static_cast<int64_t>(FramesOf(mp3).size());
  // The division rounds down, so the added 1 lifts the total above 5,000,000,000 samples. With 40
  // frames: 5,000,000,000 / 46080 = 108506, plus 1 is 108507, and 108507 * 46080 = 5,000,002,560.
  // At 44100 Hz that is about 31 hours; a signed 32-bit count ends at about 13.5.
  const int32_t weight = static_cast<int32_t>(5'000'000'000 / (frames * 1152)) + 1;
  WeightedAnalysis analysis(weight);
  ASSERT_TRUE(Scan(analysis, mp3));
  const int64_t samples = frames * weight * 1152;
  ASSERT_GT(samples, int64_t{1} << 32);  // past what 32 bits hold
  EXPECT_EQ(analysis.sampleTotal, samples);
  EXPECT_EQ(analysis.durationSeconds, samples / 44100);
}

class StoppingAnalysis : public Mp3Analysis {
 public:
  // True on the third call ends the walk; the calls before it return false and let it go on.
  bool examineFrame(const MpegFrameHeader&) override { return ++seen == 3; }
  int32_t seen = 0;
};

TEST(FrameWalk, APerFrameOperationCanStopTheScan) {
  StoppingAnalysis analysis;
  EXPECT_FALSE(Scan(analysis, EncodeMp3({})));
  EXPECT_EQ(analysis.seen, 3);
  // The frame that stops the scan is itself still counted.
  EXPECT_EQ(analysis.frameCount, 3);
}

}  // namespace
