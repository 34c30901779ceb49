/*
 * Checks FLAC decoding from end to end: a test typically describes a stream as a FlacShape,
 * FlacBytes turns it into FLAC data, the converter decodes it in a temporary folder, and the WAV
 * bytes and messages are compared with values worked out here. RecordingFlacToWav is converter and
 * progress sink in one, so after a decode through DecodeIn the same object holds what the hook and
 * the sink were given. The failure tests also list the folder, because a failed decode must leave
 * no intermediate file. ToSample16 and IsSamePlace are tested directly, without a stream.
 */
#include "flac/flac_to_wav.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/progress_sink.h"
#include "files/path_text.h"
#include "files/same_place.h"
#include "tests/flac_files.h"
#include "tests/small_disk.h"
#include "tests/system_helpers.h"
#include "tests/temp_dir.h"
#include "tests/text_helpers.h"
#include "tests/wav_writer.h"

namespace {

namespace fs = std::filesystem;

// The expected 16-bit value of a sample of the given depth, worked out in floating point:
// scaled to 16 bits, rounded to nearest with halves away from zero, limited to 16 bits.
int16_t Expected16(int32_t value, int bits) {
  // Scaling by 2^(16 - bits) covers both directions: 1 at 8 bits gives 256, while 384 at 24 bits
  // gives 1.5 and rounds to 2. Floating point keeps this independent of the integer shifts it is
  // used to check, and a double holds any 32-bit value exactly.
  double scaled = std::round(std::ldexp(static_cast<double>(value), 16 - bits));
  // Rounding can leave the 16-bit range, so the limit must come before the cast: 8388607 at 24
  // bits scales to about 32767.996 and rounds to 32768, which int16_t cannot hold.
  return static_cast<int16_t>(std::min(32767.0, std::max(-32768.0, scaled)));
}

// A converter that records what its hook and its progress sink were given.
class RecordingFlacToWav : public FlacToWav, public ProgressSink {
 public:
  struct Call {
    uint64_t sample;
    uint64_t total;
  };
  // One entry for each progress report, in order of arrival; the tests read the frame positions
  // and the stated total from it.
  std::vector<Call> calls;
  int streamInfoCalls = 0;
  // Starts at a value no test expects, so that a hook that never ran cannot pass for a stream that
  // states a total of 0.
  uint64_t totalAtStreamInfo = ~0ull;
  uint32_t rateAtStreamInfo = 0;
  uint32_t channelsAtStreamInfo = 0;
  uint32_t bitsAtStreamInfo = 0;
  bool infoMatches = false;  // the hook's struct holds the four stored stream fields
  int stopAtCall = -1;       // answer true at this call (0: the first)

  bool Report(int64_t sample, int64_t total) override {
    // Recorded before the answer is worked out, so the call that asks for the stop is in the list
    // too.
    calls.push_back({static_cast<uint64_t>(sample), static_cast<uint64_t>(total)});
    // The index of the call just recorded is at least 0, so the default stopAtCall of -1 never
    // matches and the decode runs to its end.
    return static_cast<int>(calls.size()) - 1 == stopAtCall;
  }

 protected:
  void onStreamInfo(const FlacStreamInfo& info) override {
    ++streamInfoCalls;
    // Read from the converter's own fields rather than from info: this shows that they are already
    // stored when the hook runs, as the header promises to overriding classes.
    totalAtStreamInfo = totalSamples;
    rateAtStreamInfo = sampleRate;
    channelsAtStreamInfo = sourceChannels;
    bitsAtStreamInfo = bitsPerSample;
    // The struct and the stored fields must agree in all four values; a hook may use either.
    infoMatches = info.totalSamples == totalSamples && info.sampleRate == sampleRate &&
                  info.channels == sourceChannels && info.bitsPerSample == bitsPerSample;
  }
};

// Decodes flac, written as name into dir, with an empty target; returns the result.
struct Decoded {
  bool ok = false;
  std::string target;    // the intermediate path the converter reported
  std::string wav;       // its bytes
  std::string messages;  // the converter's messages
};

// The caller owns the converter, so it can set limits or a stop before the call and read the
// recorded calls and counters after it. The source is written under name into dir, and the empty
// target makes the converter derive the intermediate name from it.
Decoded DecodeIn(const ScopedTempDir& dir, const std::string& flac, RecordingFlacToWav& converter,
                 const std::string& name = "a.flac") {
  std::string source = dir.Write(name, flac);
  String target;
  Decoded result;
  // The converter is passed a second time as its own progress sink; the empty String means that no
  // name has to be avoided.
  result.ok = converter.decode(W(source), target, String(), &converter);
  result.target = U8(target);
  result.wav = ScopedTempDir::Read(result.target);
  result.messages = Bytes(converter.messages.buffer());
  return result;
}

// The file names in dir, sorted.
std::vector<std::string> Names(const ScopedTempDir& dir) {
  // The order in which a directory is iterated is unspecified, hence the sort. Hidden files and
  // subfolders are listed as well, so a leftover with an unexpected name also makes a comparison
  // fail.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The rows sit on both sides of the rounding and limiting boundaries. At 24 bits one 16-bit step
// is 256, so 127 gives 0, 128 (exactly half) gives 1, 383 gives 1 and 384 gives 2, with the
// negative values mirrored. 8388479 still rounds to 32767 by itself, whereas 8388607 needs the
// limit. Below 16 bits values are only shifted, so the largest 8-bit sample becomes 32512 and not
// 32767.
TEST(ToSample16, ConvertsEveryDepthWithRounding) {
  struct Row {
    int32_t value;
    uint32_t bits;
    int16_t expected;
  } rows[] = {
      {0, 16, 0},
      {-1, 16, -1},
      {32767, 16, 32767},
      {-32768, 16, -32768},
      {0, 24, 0},
      {127, 24, 0},
      {128, 24, 1},
      {-128, 24, -1},
      {-127, 24, 0},
      {256, 24, 1},
      {-256, 24, -1},
      {383, 24, 1},
      {384, 24, 2},
      {-384, 24, -2},
      {8388607, 24, 32767},
      {-8388608, 24, -32768},
      {8388479, 24, 32767},
      {-8388480, 24, -32768},
      {1, 8, 256},
      {-1, 8, -256},
      {127, 8, 32512},
      {-128, 8, -32768},
      {2047, 12, 32752},
      {-2048, 12, -32768},
      {7, 4, 28672},
      {-8, 4, -32768},
      {524287, 20, 32767},
      {-524288, 20, -32768},
      {8, 20, 1},
      {-8, 20, -1},
      {7, 20, 0},
      {2147483647, 32, 32767},
      {-2147483647 - 1, 32, -32768},
      {32768, 32, 1},
      {-32768, 32, -1},
      {32767, 32, 0},
      {0, 32, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.value) + " at " + std::to_string(row.bits) + " bits");
    EXPECT_EQ(ToSample16(row.value, row.bits), row.expected);
    // Holding Expected16 to the same literal values justifies its use as the reference in the
    // whole-file test of the depths below.
    EXPECT_EQ(ToSample16(row.value, row.bits), Expected16(row.value, row.bits));
  }
}

TEST(FlacToWav, StereoSixteenBitHeaderAndSamplesByteForByte) {
  ScopedTempDir dir;
  FlacShape shape{.frames = 10000};
  RecordingFlacToWav converter;
  Decoded result = DecodeIn(dir, FlacBytes(shape), converter);
  ASSERT_TRUE(result.ok) << result.messages;
  EXPECT_EQ(result.target, dir.File("a.wav"));
  std::vector<int16_t> samples;
  for (int64_t i = 0; i < shape.frames; ++i)
    for (int c = 0; c < 2; ++c) samples.push_back(static_cast<int16_t>(ShapeSample(shape, c, i)));
  // 10000 samples of 2 channels at 2 bytes are 40000 bytes of data. Comparing the whole file
  // checks the header, the interleaving and the byte order at once.
  EXPECT_EQ(result.wav, WavHeaderBytes(2, 44100, 40000) + Samples16(samples));
  // Bytes 28 to 33 hold the byte rate, 44100 * 4 = 176400 (0x0002B110), and the block size of 4,
  // both little-endian. They are spelled out here so that this check does not rest on
  // WavHeaderBytes. The length 6 is needed because the literal contains zero bytes.
  EXPECT_EQ(result.wav.substr(28, 6), std::string("\x10\xb1\x02\x00\x04\x00", 6));  // 176400, 4
  EXPECT_EQ(result.messages, "");
  EXPECT_EQ(converter.channels, 2);
  EXPECT_EQ(converter.dataBytes(), 40000u);
}

TEST(FlacToWav, EveryDepthBecomesSixteenBits) {
  for (int bits : {4, 8, 12, 16, 20, 24, 32}) {
    SCOPED_TRACE(std::to_string(bits) + " bits");
    ScopedTempDir dir;
    // The 32-bit maximum is written out because 1 << 31 does not fit in an int; the other depths
    // use the shift, such as 7 for 4 bits.
    int32_t most = bits == 32 ? 2147483647 : (1 << (bits - 1)) - 1;
    int32_t least = -most - 1;
    std::vector<int32_t> values = {0, least, most, 1, -1, most / 2, least / 3, most / 7 + 1};
    // Values around every rounding boundary of the depth.
    if (bits > 16) {
      // Half of one 16-bit step at this depth: 8 at 20 bits, 128 at 24 and 32768 at 32. The values
      // around it must round to 0 or to 1 and -1, and 3 * half, which is 1.5 steps, must round to
      // 2.
      int32_t half = 1 << (bits - 17);
      for (int32_t v : {half - 1, half, half + 1, -half + 1, -half, -half - 1, 3 * half})
        values.push_back(v);
    }
    FlacShape shape{.bitsPerSample = bits, .frames = 3000};
    // The second channel runs one value ahead of the first, so swapped or duplicated channels
    // would show in the comparison.
    shape.sample = [&](int channel, int64_t index) {
      return values[(index + channel) % values.size()];
    };
    RecordingFlacToWav converter;
    Decoded result = DecodeIn(dir, FlacBytes(shape), converter);
    ASSERT_TRUE(result.ok) << result.messages;
    std::vector<int16_t> samples;
    for (int64_t i = 0; i < shape.frames; ++i)
      for (int c = 0; c < 2; ++c) samples.push_back(Expected16(ShapeSample(shape, c, i), bits));
    EXPECT_EQ(result.wav, WavHeaderBytes(2, 44100, 12000) + Samples16(samples));
    EXPECT_EQ(converter.bitsAtStreamInfo, static_cast<uint32_t>(bits));
  }
}

TEST(FlacToWav, TwentyFourBitSilenceStaysZeroAndFullScalesReachTheLimits) {
  ScopedTempDir dir;
  FlacShape shape{.bitsPerSample = 24, .frames = 4096 * 3};
  // Silence, then positive and negative full scale, one block each.
  shape.sample = [](int, int64_t index) {
    return index < 4096 ? 0 : index < 8192 ? 8388607 : -8388608;
  };
  RecordingFlacToWav converter;
  Decoded result = DecodeIn(dir, FlacBytes(shape), converter);
  ASSERT_TRUE(result.ok) << result.messages;
  std::vector<int16_t> samples;
  // Each level fills 4096 samples of two equal channels, hence 4096 * 2 entries. Positive full
  // scale arrives at 32767 through the limit, negative full scale at -32768 exactly.
  for (int16_t value : {0, 32767, -32768}) samples.insert(samples.end(), 4096 * 2, value);
  EXPECT_EQ(result.wav, WavHeaderBytes(2, 44100, 4096 * 3 * 4) + Samples16(samples));
}

TEST(FlacToWav, MonoAndStereoStayAndMoreChannelsAreMixedDown) {
  for (int channels : {1, 2}) {
    SCOPED_TRACE(std::to_string(channels) + " channels");
    ScopedTempDir dir;
    FlacShape shape{.channels = channels, .sampleRate = 48000, .frames = 5000};
    // The channels cover separate ranges, -500 to 499 and 2500 to 3499, so a mix or a swap of the
    // two could not go unnoticed.
    shape.sample = [](int channel, int64_t index) {
      return static_cast<int32_t>(channel * 3000 + index % 1000 - 500);
    };
    RecordingFlacToWav converter;
    Decoded result = DecodeIn(dir, FlacBytes(shape), converter);
    ASSERT_TRUE(result.ok) << result.messages;
    std::vector<int16_t> samples;
    for (int64_t i = 0; i < shape.frames; ++i)
      for (int c = 0; c < channels; ++c)
        samples.push_back(static_cast<int16_t>(ShapeSample(shape, c, i)));
    EXPECT_EQ(result.wav,
              WavHeaderBytes(channels, 48000, 5000 * 2 * channels) + Samples16(samples));
    // 0 says that no mixing took place, which differs from reporting the channel count of the
    // source.
    EXPECT_EQ(converter.mixedFrom(), 0u);
  }
  // Channel n holds (n + 1) * 1000 throughout. Left takes the front left, right the front
  // right, both the centre at 0.7071 and a back centre at 0.5, each side its back and side
  // channels at 0.7071, none the LFE; then each is divided by the larger sum of coefficients.
  struct Row {
    int channels;
    int16_t left, right;
  } rows[] = {{3, 1828, 2414}, {4, 1828, 2828}, {5, 2464, 3172},
              {6, 2757, 3464}, {7, 3385, 3971}, {8, 3718, 4492}};
  // For three channels, left is (1000 + 0.7071 * 3000) / 1.7071 = 1828 and right is (2000 + 0.7071
  // * 3000) / 1.7071 = 2414. With six, the fourth channel (4000) is the LFE and drops out: left is
  // (1000 + 0.7071 * 3000 + 0.7071 * 5000) / 2.4142 = 2757. The division keeps full-scale input
  // from exceeding 16 bits.
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.channels) + " channels");
    ScopedTempDir dir;
    FlacShape shape{.channels = row.channels, .sampleRate = 48000, .frames = 5000};
    shape.sample = [](int channel, int64_t) { return static_cast<int32_t>((channel + 1) * 1000); };
    RecordingFlacToWav converter;
    Decoded result = DecodeIn(dir, FlacBytes(shape), converter);
    ASSERT_TRUE(result.ok) << result.messages;
    std::vector<int16_t> samples;
    for (int64_t i = 0; i < shape.frames; ++i) samples.insert(samples.end(), {row.left, row.right});
    EXPECT_EQ(result.wav, WavHeaderBytes(2, 48000, 5000 * 2 * 2) + Samples16(samples));
    EXPECT_EQ(converter.channelsAtStreamInfo, static_cast<uint32_t>(row.channels));
    EXPECT_EQ(converter.mixedFrom(), static_cast<uint32_t>(row.channels));
  }
}

TEST(FlacToWav, HeaderFollowsTheSamplesWhenNoTotalIsStated) {
  ScopedTempDir dir;
  FlacShape shape{.frames = 7000};
  RecordingFlacToWav converter;
  // Only the stated total is changed to 0, which means unknown and must not count as a mismatch.
  // The data size in the header then has to come from the samples decoded: 7000 * 4 = 28000 bytes.
  Decoded result = DecodeIn(dir, WithStatedTotal(FlacBytes(shape), 0), converter);
  ASSERT_TRUE(result.ok) << result.messages;
  EXPECT_EQ(converter.totalAtStreamInfo, 0u);
  EXPECT_EQ(result.wav.substr(0, 44), WavHeaderBytes(2, 44100, 28000));
  EXPECT_EQ(result.wav.size(), 44u + 28000u);
  ASSERT_FALSE(converter.calls.empty());
  for (const auto& call : converter.calls) EXPECT_EQ(call.total, 0u);
}

// A stream that holds other than the samples it states, or none at all, is not decoded whole:
// the decode fails, one line says why, and no intermediate file is left.
TEST(FlacToWav, StreamThatIsNotWhatItStatesFails) {
  // The totals cover both directions of a mismatch; 0xFFFFFFFFF is the largest value the 36-bit
  // total field of a FLAC stream can state. The last row is the stream marker alone, with neither
  // an information block nor audio.
  struct Row {
    const char* name;
    std::string flac;
    std::string reason;
  } rows[] = {
      {"fewer stated", WithStatedTotal(FlacBytes({.frames = 7000}), 1000),
       "1,000 samples stated, 7,000 decoded.\r\n"},
      {"more stated", WithStatedTotal(FlacBytes({.frames = 7000}), 0xFFFFFFFFFull),
       "68,719,476,735 samples stated, 7,000 decoded.\r\n"},
      {"no frame", FlacBytes({.channels = 1, .frames = 0}), "No audio frame.\r\n"},
      {"no stream information", "fLaC", "No stream information block; no audio frame.\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScopedTempDir dir;
    RecordingFlacToWav converter;
    Decoded result = DecodeIn(dir, row.flac, converter);
    EXPECT_FALSE(result.ok);
    // The reason is searched for rather than compared with the whole text, because libFLAC's own
    // error lines may come with it.
    EXPECT_NE(result.messages.find(row.reason), std::string::npos) << result.messages;
    EXPECT_EQ(Names(dir), std::vector<std::string>{"a.flac"});
  }
}

// A stream that decodes to more than a WAV file can hold fails whole, never cut short in silence
// (shown with a smaller limit than the 4 GiB of a real WAV file).
TEST(FlacToWav, AudioLongerThanAWavFileCanHoldFails) {
  ScopedTempDir dir;
  RecordingFlacToWav converter;
  // 5000 stereo samples take exactly 20000 bytes and must still fit, so the limit is inclusive;
  // one sample more makes 20004 and fails.
  converter.maxDataBytes = 20000;
  Decoded fits = DecodeIn(dir, FlacBytes({.frames = 5000}), converter);
  EXPECT_TRUE(fits.ok) << fits.messages;
  EXPECT_EQ(fits.wav.size(), 44u + 20000u);
  // Removed so that the next decode can use a.wav again and the final listing shows only what the
  // failed decode left behind.
  std::filesystem::remove(fits.target);
  Decoded longer = DecodeIn(dir, FlacBytes({.frames = 5001}), converter);
  EXPECT_FALSE(longer.ok);
  EXPECT_EQ(longer.messages,
            "The decoded audio is longer than a WAV file can hold (20,000 bytes of 16-bit "
            "samples).\r\n");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"a.flac"});
}

// Beside the source first; when its folder may not be written, the other folders in turn.
TEST(FlacToWav, IntermediateFileGoesToAnotherFolderWhenTheSourcesIsReadOnly) {
  SKIP_ON_WINDOWS(kSmallDisk);
#if !defined(_WIN32)
  ScopedTempDir dir;
  fs::create_directory(dir.File("ro"));
  fs::create_directory(dir.File("other"));
  // Declared after dir, so it is destroyed first, before the folder that contains its mount point.
  // The folder "other" lies outside the small disk and stays writable.
  SmallDisk small(dir.File("ro"), 1024 * 1024);
  if (!small.mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here";
  // The source has to be written before the disk becomes read-only.
  std::string flac = dir.Write("ro/a.flac", FlacBytes({.frames = 4410}));
  if (!small.MakeReadOnly()) GTEST_SKIP() << "no read-only folder here";
  RecordingFlacToWav converter;
  // The first alternative does not exist, which shows that a failure there moves on to the second
  // one instead of ending the decode.
  converter.otherFolders[0] = W(dir.File("missing"));
  converter.otherFolders[1] = W(dir.File("other"));
  String target;
  ASSERT_TRUE(converter.decode(W(flac), target));
  EXPECT_EQ(U8(target), dir.File("other/a.wav"));
  EXPECT_EQ(fs::file_size(dir.File("other/a.wav")), 44u + 4410 * 4);
#endif
}

// The intermediate file of a library run (marked as being written) is hidden: by its name, and
// on Windows by its attribute too.
TEST(FlacToWav, MarkedIntermediateIsHidden) {
  ScopedTempDir dir;
  const std::string flac = dir.Write("a.flac", FlacBytes({.frames = 4410}));
  RecordingFlacToWav converter;
  converter.markIntermediate = true;
  // A target given by the caller is used as it stands; here the leading dot is what hides the file
  // on systems other than Windows.
  String target = W(dir.File(".a.mp3.partial.wav"));
  ASSERT_TRUE(converter.decode(W(flac), target));
  EXPECT_EQ(U8(target), dir.File(".a.mp3.partial.wav"));
  EXPECT_TRUE(ScopedTempDir::IsHidden(U8(target)));
}

TEST(FlacToWav, HooksSeeTheStreamAndEveryFrame) {
  ScopedTempDir dir;
  FlacShape shape{.sampleRate = 22050, .frames = 10000};
  RecordingFlacToWav converter;
  Decoded result = DecodeIn(dir, FlacBytes(shape), converter);
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(converter.streamInfoCalls, 1);
  EXPECT_TRUE(converter.infoMatches);
  EXPECT_EQ(converter.totalAtStreamInfo, 10000u);
  EXPECT_EQ(converter.rateAtStreamInfo, 22050u);
  EXPECT_EQ(converter.channelsAtStreamInfo, 2u);
  EXPECT_EQ(converter.bitsAtStreamInfo, 16u);
  // Compression level 0 uses blocks of 1152 samples.
  ASSERT_EQ(converter.calls.size(), 9u);
  for (size_t i = 0; i < converter.calls.size(); ++i) {
    EXPECT_EQ(converter.calls[i].sample, i * 1152);
    EXPECT_EQ(converter.calls[i].total, 10000u);
  }
}

TEST(FlacToWav, StopFromTheHookLeavesNothing) {
  // Stopping at call 0 ends the decode before any frame is written, and at call 3 after three
  // frames have been accepted, so cleanup is tested with and without audio delivered.
  for (int stopAt : {0, 3}) {
    SCOPED_TRACE(stopAt);
    ScopedTempDir dir;
    RecordingFlacToWav converter;
    converter.stopAtCall = stopAt;
    Decoded result = DecodeIn(dir, FlacBytes({.frames = 100000}), converter);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.messages, "Aborted by the user.\r\n");
    // The name is reported even though the file is gone again.
    EXPECT_EQ(result.target, dir.File("a.wav"));
    EXPECT_EQ(Names(dir), std::vector<std::string>{"a.flac"});
  }
}

TEST(FlacToWav, ExistingFilesAtTheIntermediateNameAreLeftAlone) {
  ScopedTempDir dir;
  dir.Write("a.wav", "mine");
  dir.Write("a.1.wav", "mine too");
  RecordingFlacToWav converter;
  Decoded result = DecodeIn(dir, FlacBytes({.frames = 1000}), converter);
  ASSERT_TRUE(result.ok);
  // Both a.wav and a.1.wav are taken, so the numbering goes on to 2; the checks below make sure
  // that neither file was overwritten.
  EXPECT_EQ(result.target, dir.File("a.2.wav"));
  EXPECT_EQ(result.wav.size(), 44u + 4000u);
  EXPECT_EQ(ScopedTempDir::Read(dir.File("a.wav")), "mine");
  EXPECT_EQ(ScopedTempDir::Read(dir.File("a.1.wav")), "mine too");
}

TEST(FlacToWav, AvoidedNameIsPassedOver) {
  ScopedTempDir dir;
  dir.Write("a.wav", "mine");
  std::string source = dir.Write("a.flac", FlacBytes({.frames = 1000}));
  FlacToWav converter;
  String target;
  // a.wav exists and a.1.wav is free but has to be avoided, so the result is a.2.wav. This matters
  // when the avoided file is yet to be created by a later step.
  ASSERT_TRUE(converter.decode(W(source), target, W(dir.File("a.1.wav"))));
  EXPECT_EQ(U8(target), dir.File("a.2.wav"));
  EXPECT_FALSE(fs::exists(dir.File("a.1.wav")));
}

TEST(FlacToWav, GivenTargetIsUsed) {
  ScopedTempDir dir;
  std::string source = dir.Write("a.flac", FlacBytes({.frames = 1000}));
  FlacToWav converter;
  String target = W(dir.File("b.tmp"));
  ASSERT_TRUE(converter.decode(W(source), target));
  // The extension of a given target is not replaced by "wav"; only an empty target gets a derived
  // name.
  EXPECT_EQ(U8(target), dir.File("b.tmp"));
  EXPECT_EQ(ScopedTempDir::Read(dir.File("b.tmp")).size(), 4044u);
}

TEST(FlacToWav, NotFlacFailsWithLibFlacsMessagesAndLeavesNothing) {
  ScopedTempDir dir;
  dir.Write("a.wav", "mine");
  RecordingFlacToWav converter;
  Decoded result = DecodeIn(dir, "This is not a FLAC file at all.\n", converter);
  EXPECT_FALSE(result.ok);
  // libFLAC's error lines come first, then one summary line that joins the reasons with semicolons
  // and counts the errors.
  EXPECT_EQ(result.messages,
            "FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC\r\n"
            "FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC\r\n"
            "No stream information block; no audio frame; 2 decoding errors.\r\n");
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"a.flac", "a.wav"}));
  // Cleanup after a failure may only remove the file the decode itself created, not one that was
  // there before under the preferred name.
  EXPECT_EQ(ScopedTempDir::Read(dir.File("a.wav")), "mine");
}

TEST(FlacToWav, OggContainerIsRefusedAtInitialisation) {
  SKIP_ON_WINDOWS(kNoOgg);
  ScopedTempDir dir;
  std::string ogg = FlacBytes({.frames = 5000, .ogg = true});
  ASSERT_EQ(ogg.substr(0, 4), "OggS");
  RecordingFlacToWav converter;
  Decoded result = DecodeIn(dir, ogg, converter);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(
      result.messages,
      "Error initializing decoder: FLAC__STREAM_DECODER_INIT_STATUS_UNSUPPORTED_CONTAINER\r\n");
  // The decoder fails before it reads any metadata, so the hook must not have run and no summary
  // of the stream follows the message.
  EXPECT_EQ(converter.streamInfoCalls, 0);
  EXPECT_EQ(Names(dir), std::vector<std::string>{"a.flac"});
}

TEST(FlacToWav, LostSyncInsideTheStreamFailsTheDecode) {
  ScopedTempDir dir;
  std::string flac = FlacBytes({.frames = 44100});
  // XOR with a nonzero value changes every byte in the range. Starting at the middle keeps the
  // stream information intact, with the MD5 signature that the damaged audio is then compared
  // with.
  for (size_t i = flac.size() / 2; i < flac.size() / 2 + 2000; ++i) flac[i] ^= 0x55;
  RecordingFlacToWav converter;
  Decoded result = DecodeIn(dir, flac, converter);
  // libFLAC recovers and gives silence for the lost frame, but the audio is not the source's.
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.messages.find("FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC\r\n"),
            std::string::npos);
  EXPECT_NE(result.messages.find("MD5 signature mismatch; "), std::string::npos)
      << result.messages;
  EXPECT_EQ(Names(dir), std::vector<std::string>{"a.flac"});
}

TEST(FlacToWav, MissingSourceFailsWithoutMessages) {
  ScopedTempDir dir;
  FlacToWav converter;
  String target;
  EXPECT_FALSE(converter.decode(W(dir.File("gone.flac")), target));
  // No text is added when the source cannot be opened, so a caller has to go by the return value
  // and not by messages.
  EXPECT_TRUE(converter.messages.buffer().IsEmpty());
  EXPECT_TRUE(Names(dir).empty());
}

TEST(FlacToWav, UncreatableIntermediateFails) {
  ScopedTempDir dir;
  std::string source = dir.Write("a.flac", FlacBytes({.frames = 1000}));
  FlacToWav converter;
  // The folder does not exist and otherFolders is empty, so there is nowhere to fall back to; the
  // decode must fail without creating the folder.
  String target = W(dir.File("missing/a.wav"));
  EXPECT_FALSE(converter.decode(W(source), target));
  EXPECT_EQ(Names(dir), std::vector<std::string>{"a.flac"});
}

TEST(IsSamePlace, ComparesFilesAndNamesNotYetThere) {
  SKIP_ON_WINDOWS(kSymbolicLinks);
  ScopedTempDir dir;
  fs::create_directory(dir.File("sub"));
  dir.Write("a.wav", "x");
  fs::create_symlink(dir.File("a.wav"), dir.File("link.mp3"));
  fs::create_directory_symlink(dir.File("sub"), dir.File("sublink"));
  auto same = [&](const std::string& a, const std::string& b) {
    // Both names are taken relative to the temporary folder, and neither has to exist.
    return IsSamePlace(W(dir.File(a)), W(dir.File(b)));
  };
  EXPECT_TRUE(same("a.wav", "a.wav"));
  EXPECT_TRUE(same("link.mp3", "a.wav"));
  EXPECT_TRUE(same("sub/../a.wav", "a.wav"));
  EXPECT_TRUE(same("new.wav", "new.wav"));
  // The file does not exist under either name, so the answer has to come from resolving the folder
  // part through the link and then comparing the last names.
  EXPECT_TRUE(same("sublink/new.wav", "sub/new.wav"));
  // Names of files not yet there are compared with regard to case.
  EXPECT_FALSE(same("new.wav", "New.wav"));
  EXPECT_FALSE(same("sub/new.wav", "new.wav"));
  EXPECT_FALSE(same("a.wav", "link2.mp3"));
  // An empty path is the same place as nothing, whichever side it is on; a caller without a second
  // path can pass an empty one.
  EXPECT_FALSE(IsSamePlace(String(), W(dir.File("a.wav"))));
  EXPECT_FALSE(IsSamePlace(W(dir.File("a.wav")), String()));
}

}  // namespace
