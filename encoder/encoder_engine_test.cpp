#include "encoder/encoder_engine.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#if !defined(_WIN32)
#include <sys/resource.h>
#endif

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/progress_sink.h"
#include "encoder/engine_interface.h"
#include "platform/file.h"
#if defined(_WIN32)
#include <windows.h>

#include "platform/wide_text_win32.h"
#endif
#include "tests/system_helpers.h"
#include "tests/temp_dir.h"
#include "tests/text_helpers.h"
#include "tests/wav_writer.h"

using namespace riff_test;

namespace {

// An engine that records what the adapter hands it. Each chunk produces "C", the flush "F".
struct FakeEngine {
  BE_CONFIG config;
  // Counted over all channels, so 4 means two stereo frames.
  uint32_t samplesPerChunk = 1152;
  // A value other than 0 makes the matching call report failure, after it has recorded itself.
  BE_ERR initResult = 0, encodeResult = 0, deinitResult = 0;
  std::vector<int16_t> samples;
  std::vector<uint32_t> chunks;  // sample count of every beEncodeChunk
  std::vector<std::string> calls;
  std::string fileAtInfo;  // the target's content when the Info call came
  std::string pathAtInfo;  // and the path it was given
};
// The entry points are plain functions and cannot carry an object, so they find the current engine
// here. The fixture sets it and clears it again.
FakeEngine* fake = nullptr;

BE_ERR FakeInit(BE_CONFIG* config, uint32_t* samples, uint32_t* bufferSize, HBE_STREAM* stream) {
  fake->calls.push_back("init");
  fake->config = *config;
  *samples = fake->samplesPerChunk;
  *bufferSize = 16;
  *stream = 77;
  return fake->initResult;
}
BE_ERR FakeEncode(HBE_STREAM, uint32_t count, const int16_t* samples, uint8_t* out,
                  uint32_t* produced) {
  fake->calls.push_back("encode");
  fake->chunks.push_back(count);
  // Copied at once, because the adapter reuses its buffer for the next chunk.
  fake->samples.insert(fake->samples.end(), samples, samples + count);
  // Written even when the call is set to fail, so the adapter must check the result before it
  // stores the byte.
  out[0] = 'C';
  *produced = 1;
  return fake->encodeResult;
}
BE_ERR FakeDeinit(HBE_STREAM, uint8_t* out, uint32_t* produced) {
  fake->calls.push_back("deinit");
  out[0] = 'F';
  *produced = 1;
  return fake->deinitResult;
}
BE_ERR FakeClose(HBE_STREAM stream) {
  // 77 is the handle FakeInit gives out; a wrong one shows up as "close?" in the recorded calls.
  fake->calls.push_back(stream == 77 ? "close" : "close?");
  return 0;
}
// The path the engine was given, with the long names of the file and its folders: on Windows
// the engine gets the system's short form (8.3 names).
std::string LongForm(const char* path) {
#if defined(_WIN32)
  const std::wstring wide = platform::WideText(path);
  const DWORD size = GetLongPathNameW(wide.c_str(), nullptr, 0);
  std::wstring full(size, L'\0');
  // The first call returns the size with the terminator, the second the length without it, hence
  // size - 1. If either fails, the path is returned as it came.
  if (size != 0 && GetLongPathNameW(wide.c_str(), full.data(), size) == size - 1)
    return platform::NarrowText(full.data(), size - 1);
#endif
  return path;
}

BE_ERR FakeVbrHeader(const char* path) {
  fake->calls.push_back("vbrheader");
  fake->pathAtInfo = LongForm(path);
  // Read during the call, because afterwards the file moves to its final name. It must already
  // hold all the MP3 data.
  fake->fileAtInfo = ScopedTempDir::Read(path);
  return 0;
}
BE_ERR FakeInfoTag(HBE_STREAM stream, const char* path) {
  fake->calls.push_back(stream == 77 ? "infotag" : "infotag?");
  fake->pathAtInfo = LongForm(path);
  fake->fileAtInfo = ScopedTempDir::Read(path);
  return 0;
}

// Tests reset the recording between cases by assigning a new FakeEngine to engine_; the global
// pointer stays valid, as the object itself remains in place.
class EncoderEngineFake : public testing::Test {
 protected:
  EncoderEngineFake() {
    fake = &engine_;
    EngineEntryPoints entry;
    entry.beInitStream = FakeInit;
    entry.beEncodeChunk = FakeEncode;
    entry.beDeinitStream = FakeDeinit;
    entry.beCloseStream = FakeClose;
    entry.beWriteVBRHeader = FakeVbrHeader;
    entry.beWriteInfoTag = FakeInfoTag;
    encoder.UseEntryPoints(entry);
  }
  ~EncoderEngineFake() override { fake = nullptr; }

  // Writes a WAV file and encodes it to its default target; returns the result.
  int32_t Encode(const std::string& wav, const std::string& name = "s.wav") {
    std::u16string source = Widen(dir.Write(name, wav));
    // EncodeFile leaves the path it used in target, so it is emptied for the default name to be
    // formed again.
    target.Clear();
    return encoder.EncodeFile(source.c_str(), target, progress);
  }

  FakeEngine engine_;
  ProgressSink* progress = nullptr;  // given to Encode
  ScopedTempDir dir;
  EncoderEngine encoder;
  String target;
};

struct ProgressLog : ProgressSink {
  std::vector<int64_t> done;
  int64_t total = -1;
  size_t abortAfter = 0;  // calls before asking to stop; 0 never

  bool Report(int64_t doneNow, int64_t totalNow) override {
    done.push_back(doneNow);
    total = totalNow;
    // The size is at least 1 here, so an abortAfter of 0 does not match. With 1, the first report
    // asks for the stop.
    return done.size() == abortAfter;
  }
};

}  // namespace

// Codes 13 and 14 lie on either side of the table's end, and -1 lies before its start.
TEST(EncoderEngine, ErrorNames) {
  EXPECT_STREQ("Success", EncoderEngine::ErrorName(0));
  EXPECT_STREQ("lame_enc.dll does not exist", EncoderEngine::ErrorName(2));
  EXPECT_STREQ("lame_enc.dll does not contain a required function", EncoderEngine::ErrorName(3));
  EXPECT_STREQ("Failed to read audio data from the source", EncoderEngine::ErrorName(12));
  EXPECT_STREQ("The source file's audio format is not supported", EncoderEngine::ErrorName(13));
  EXPECT_STREQ("Unknown", EncoderEngine::ErrorName(14));
  EXPECT_STREQ("Unknown", EncoderEngine::ErrorName(-1));
}

TEST(EncoderEngine, ConfigFromSettingsAndFormat) {
  WaveFormat stereo = {1, 2, 44100, 176400, 4, 16, 0};
  WaveFormat mono = {1, 1, 44100, 88200, 2, 16, 0};
  struct Case {
    const char* name;
    const WaveFormat& format;
    std::function<void(EncoderSettings&)> set;
    std::function<void(decltype(BE_CONFIG::format.LHV1)&)> expect;
  } cases[] = {
      {"defaults", stereo, [](EncoderSettings&) {}, [](auto&) {}},
      {"/vbr", stereo, [](EncoderSettings& s) { s.SetBitRateMode(BitRateMode::kVbr); },
       [](auto& c) {
         c.dwBitrate = 128;
         c.bEnableVBR = 1;
         c.nVbrMethod = 3;
       }},
      {"/abr192", stereo,
       [](EncoderSettings& s) {
         s.SetBitRateMode(BitRateMode::kAbr);
         s.SetAbrBitRate(192);
       },
       [](auto& c) {
         c.dwBitrate = 128;
         c.bEnableVBR = 1;
         c.nVbrMethod = 4;
         c.dwVbrAbr_bps = 192000;
       }},
      {"mono source with /stereo", mono,
       [](EncoderSettings& s) { s.channelMode = ChannelMode::kStereo; },
       [](auto& c) { c.nMode = 3; }},
      {"/stereo", stereo, [](EncoderSettings& s) { s.channelMode = ChannelMode::kStereo; },
       [](auto& c) { c.nMode = 0; }},
      {"/mono", stereo, [](EncoderSettings& s) { s.channelMode = ChannelMode::kMono; },
       [](auto& c) { c.nMode = 3; }},
      {"/sr48000 /crc /iso", stereo,
       [](EncoderSettings& s) {
         s.SetSampleRate(48000);
         s.crcSwitch = true;
         s.strictIso = true;
       },
       [](auto& c) {
         c.dwSampleRate = 48000;
         c.bCRC = 0;
         c.bStrictIso = 1;
       }},
      {"qualities and rates", stereo,
       [](EncoderSettings& s) {
         s.SetQuality(9);
         s.SetVbrQuality(4);
         s.SetCbrBitRate(128);
         s.SetMaxBitRate(256);
       },
       [](auto& c) {
         c.nQuality = 0xF609;
         c.nVBRQuality = 4;
         c.dwBitrate = 128;
         c.dwMaxBitrate = 256;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BE_CONFIG expected;
    memset(&expected, 0, sizeof(expected));
    expected.dwConfig = 256;
    auto& e = expected.format.LHV1;
    e.dwStructVersion = 1;
    e.dwStructSize = 331;
    e.dwSampleRate = 44100;
    e.nMode = 1;
    e.dwBitrate = 320;
    e.dwMaxBitrate = 320;
    e.nPreset = -1;
    e.dwMpegVersion = 1;
    e.bCRC = 1;
    e.bWriteVBRHeader = 1;
    e.nVbrMethod = -1;
    e.nQuality = 0xFF00;
    c.expect(e);

    EncoderEngine encoder;
    c.set(encoder.settings);
    BE_CONFIG config;
    memset(&config, 0xAB, sizeof(config));
    FillEngineConfig(encoder.settings, c.format, config);
    EXPECT_EQ(0, memcmp(&expected, &config, sizeof(config)));
    EXPECT_EQ(e.nMode, config.format.LHV1.nMode);
    EXPECT_EQ(e.dwBitrate, config.format.LHV1.dwBitrate);
    EXPECT_EQ(e.nQuality, config.format.LHV1.nQuality);
  }
}

TEST_F(EncoderEngineFake, SamplesReachTheEngineAs16Bit) {
  std::string float32, float64, int24, int32;
  for (float x : {0.5f, -0.25f, 1.5f, -1.0f}) float32 += std::string((char*)&x, 4);
  for (double x : {0.5, -0.25, 1.5, -1.0}) float64 += std::string((char*)&x, 8);
  int24 = std::string("\x80\x00\x40\xFF\xFF\xFF\x00\x00\x80\x00\x7F\x00", 12);
  int32 = std::string("\x00\x80\x00\x40\x00\x00\x00\x80", 8);
  std::string sixChannels;  // two frames of six 24-bit channels
  for (int f = 0; f < 2; ++f)
    for (int c = 0; c < 6; ++c) sixChannels += std::string("\x00", 1) + Le16((f + 1) * 100 + c);
  struct Case {
    const char* name;
    std::string fmt, data;
    ChannelMode channelMode;
    std::vector<int16_t> expected;
  } cases[] = {
      {"8-bit",
       FmtBody(1, 2, 44100, 8),
       std::string("\x00\x80\xFF\x01", 4),
       ChannelMode::kJointStereo,
       {-32768, 0, 32512, -32512}},
      {"16-bit /mono",
       FmtBody(1, 2, 44100, 16),
       Samples16({-1, 0, 100, 201, 7, 8}),
       ChannelMode::kMono,
       {-1, 150, 7}},
      {"16-bit mono source",
       FmtBody(1, 1, 44100, 16),
       Samples16({5, -5, 3}),
       ChannelMode::kStereo,
       {5, -5, 3}},
      {"24-bit",
       FmtBody(1, 2, 44100, 24),
       int24,
       ChannelMode::kJointStereo,
       {16385, 0, -32768, 127}},
      {"32-bit", FmtBody(1, 1, 44100, 32), int32, ChannelMode::kJointStereo, {16385, -32768}},
      {"float",
       FmtBody(3, 2, 44100, 32),
       float32,
       ChannelMode::kJointStereo,
       {16384, -8192, 32767, -32768}},
      {"double /mono", FmtBody(3, 2, 44100, 64), float64, ChannelMode::kMono, {4096, -1}},
      // Mixed down as 5.1 (the mask names fewer channels than there are): left is
      // (FL + 0.7071 C + 0.7071 BL) / 2.4142, right likewise.
      {"extensible 6 channels",
       FmtBody(0xFFFE, 6, 48000, 24, Extensible(24, 1)),
       sixChannels,
       ChannelMode::kJointStereo,
       {102, 102, 202, 202}},
      // Front left, front right and the LFE, which the mix leaves out.
      {"3 channels with an LFE",
       FmtBody(0xFFFE, 3, 48000, 16, Extensible(16, 1, 0x1 | 0x2 | 0x8)),
       Samples16({10, 20, 30000, -7, 9, 30000}),
       ChannelMode::kJointStereo,
       {10, 20, -7, 9}},
      {"extensible float",
       FmtBody(0xFFFE, 1, 48000, 32, Extensible(32, 3)),
       float32,
       ChannelMode::kJointStereo,
       {16384, -8192, 32767, -32768}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine_ = FakeEngine();
    encoder.settings.channelMode = c.channelMode;
    ASSERT_EQ(0, Encode(Riff(Chunk("fmt ", c.fmt) + Chunk("data", c.data))));
    EXPECT_EQ(c.expected, engine_.samples);
  }
}

TEST_F(EncoderEngineFake, StepsProgressAndInfoTag) {
  ProgressLog log;
  progress = &log;
  engine_.samplesPerChunk = 4;  // 8 bytes of 16-bit data per chunk
  // Ten samples are 20 bytes, read as 8, 8 and 4, so the last chunk is handed over short and not
  // padded.
  ASSERT_EQ(0, Encode(Wav(1, 2, 44100, 16, Samples16({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}))));
  EXPECT_EQ(Narrow(String(Widen(dir.File("s.mp3")).c_str())), Narrow(target));
  EXPECT_EQ((std::vector<uint32_t>{4, 4, 2}), engine_.chunks);
  // The flush has to come before the close, and the Info call after it.
  EXPECT_EQ((std::vector<std::string>{"init", "encode", "encode", "encode", "deinit", "close",
                                      "infotag"}),
            engine_.calls);
  EXPECT_EQ("CCCF", engine_.fileAtInfo);  // the target was complete and closed
  // Running totals in bytes of source data, not in samples or MP3 bytes.
  EXPECT_EQ((std::vector<int64_t>{8, 16, 20}), log.done);
  EXPECT_EQ(20, log.total);

  // Without beWriteInfoTag the older call writes the header; an empty data chunk reports no
  // progress.
  EngineEntryPoints entry = {FakeInit, FakeEncode,    FakeDeinit, FakeClose,
                             nullptr,  FakeVbrHeader, nullptr};
  // Replaces the whole table, so beWriteInfoTag is now null.
  encoder.UseEntryPoints(entry);
  engine_ = FakeEngine();
  log.done.clear();
  // The first read returns nothing, so no chunk is encoded, yet the stream is still flushed and
  // its header written.
  ASSERT_EQ(0, Encode(Wav(1, 2, 44100, 16, "")));
  EXPECT_EQ((std::vector<std::string>{"init", "deinit", "close", "vbrheader"}), engine_.calls);
  EXPECT_EQ("F", engine_.fileAtInfo);
  EXPECT_TRUE(log.done.empty());
}

// The stop comes after the first of three chunks. The stream is closed without a flush or an Info
// call, because its output is thrown away.
TEST_F(EncoderEngineFake, AbortLeavesNothing) {
  ProgressLog log;
  log.abortAfter = 1;
  progress = &log;
  engine_.samplesPerChunk = 2;
  EXPECT_EQ(1, Encode(Wav(1, 2, 44100, 16, Samples16({1, 2, 3, 4, 5, 6}))));
  EXPECT_EQ((std::vector<std::string>{"init", "encode", "close"}), engine_.calls);
  // The listing covers the whole folder, so a leftover temporary file would fail this as well as a
  // target.
  EXPECT_EQ(std::vector<std::string>{"s.wav"}, ScopedTempDir::Names(dir.path()));
}

// A stream that failed to open is not closed; one that failed later is closed once, without an
// Info call.
TEST_F(EncoderEngineFake, EngineFailures) {
  struct Case {
    const char* name;
    // Points to the result field that gets the failure, so one loop serves all three calls.
    BE_ERR FakeEngine::*result;
    int32_t code;
    std::vector<std::string> calls;
  } cases[] = {
      {"init", &FakeEngine::initResult, 8, {"init"}},
      {"encode", &FakeEngine::encodeResult, 10, {"init", "encode", "close"}},
      {"deinit", &FakeEngine::deinitResult, 9, {"init", "encode", "deinit", "close"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine_ = FakeEngine();
    engine_.*c.result = 1;
    EXPECT_EQ(c.code, Encode(Wav(1, 2, 44100, 16, Samples16({1, 2}))));
    EXPECT_EQ(c.calls, engine_.calls);
    EXPECT_EQ(std::vector<std::string>{"s.wav"}, ScopedTempDir::Names(dir.path()));
  }
}

// Every row must be refused before the engine is called. The last one reaches the source by way of
// its parent folder, so comparing the path texts alone would miss it.
TEST_F(EncoderEngineFake, SourceAndTargetFailures) {
  const std::string wav = Wav(1, 2, 44100, 16, Samples16({1, 2}));
  struct Case {
    const char* name;
    std::string file;  // written as s.wav, or nothing when empty
    std::string target;
    int32_t code;
  } cases[] = {
      {"missing source", "", "", 4},
      {"no data chunk", Riff(Chunk("fmt ", FmtBody(1, 2, 44100, 16)) + Chunk("LIST", "ab")), "", 5},
      {"ADPCM", Wav(2, 2, 44100, 4, "abcd"), "", 13},
      {"mu-law", Wav(7, 1, 8000, 8, "abcd"), "", 13},
      {"no channels", Wav(1, 0, 44100, 16, "abcd"), "", 13},
      {"no sample size", Wav(1, 2, 44100, 0, "abcd"), "", 13},
      {"12-bit float", Wav(3, 2, 44100, 12, "abcd"), "", 13},
      {"extensible ADPCM",
       Riff(Chunk("fmt ", FmtBody(0xFFFE, 2, 44100, 4, Extensible(4, 2))) + Chunk("data", "abcd")),
       "", 13},
      {"target folder missing", wav, "missing/t.mp3", 6},
      {"target is the source", wav, "s.wav", 6},
      {"target is the source by another name", wav,
       "../" + dir.path().filename().string() + "/./s.wav", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine_ = FakeEngine();
    std::string source = dir.File("s.wav");
    // The rows share one source path, so the file of the row before has to go first.
    unlink(source.c_str());
    if (!c.file.empty()) dir.Write("s.wav", c.file);
    std::u16string path = Widen(source);
    target.AssignW(Widen(NativeSlashes(c.target)).c_str());
    EXPECT_EQ(c.code, encoder.EncodeFile(path.c_str(), target));
    EXPECT_TRUE(engine_.calls.empty());
    // For the missing source both sides are empty.
    EXPECT_EQ(c.file, ScopedTempDir::Read(source));  // the source is untouched
    EXPECT_EQ(-1, access(dir.File("s.mp3").c_str(), F_OK));
  }
}

// Replacing the extension of x.mp3 with mp3 gives the source's own name, so the default target
// must be refused here.
TEST_F(EncoderEngineFake, WavSourceCalledMp3IsNotOverwritten) {
  const std::string wav = Wav(1, 2, 44100, 16, Samples16({1, 2}));
  EXPECT_EQ(6, Encode(wav, "x.mp3"));
  EXPECT_EQ(wav, ScopedTempDir::Read(dir.File("x.mp3")));
  // A hard link is the same file too.
  std::filesystem::create_hard_link(dir.File("x.mp3"), dir.File("y.mp3"));
  // A relative name is resolved against the source's folder, which is where the link lies.
  target.AssignW(u"y.mp3");
  std::u16string source = Widen(dir.File("x.mp3"));
  EXPECT_EQ(6, encoder.EncodeFile(source.c_str(), target));
  EXPECT_EQ(wav, ScopedTempDir::Read(dir.File("x.mp3")));
}

TEST_F(EncoderEngineFake, WriteFailureGivesCode7) {
  SKIP_ON_WINDOWS("no limit on the size of a file");
#if !defined(_WIN32)
  // Written before the limit is set, which would stop this write as well.
  std::u16string source = Widen(dir.Write("s.wav", Wav(1, 2, 44100, 16, Samples16({1, 2}))));
  // No file may grow past 0 bytes, so the first MP3 bytes cannot be written.
  rlimit saved;
  ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
  rlimit none = saved;
  // Only the soft limit is lowered, so the process may raise it again without special rights.
  none.rlim_cur = 0;
  // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
  // ignored, the write returns an error that the adapter can report.
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &none));
  int32_t result = encoder.EncodeFile(source.c_str(), target);
  // Restored before the checks, since the limit would also hit files the test program itself
  // writes.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(7, result);
  // Writing the first chunk's byte fails, so there is no flush, but the stream is still closed.
  EXPECT_EQ((std::vector<std::string>{"init", "encode", "close"}), engine_.calls);
  EXPECT_EQ(std::vector<std::string>{"s.wav"}, ScopedTempDir::Names(dir.path()));
#endif
}

// An existing target is replaced only by a finished file: the engine writes the Info frame
// into a dot-file beside it that ends in ".mp3", and every failure leaves the old file as it
// was, with nothing else beside it.
TEST_F(EncoderEngineFake, ExistingTargetIsReplacedOnlyWhenComplete) {
  SKIP_ON_WINDOWS("POSIX permission bits");
  const std::string wav = Wav(1, 2, 44100, 16, Samples16({1, 2, 3, 4}));
  struct Case {
    const char* name;
    BE_ERR FakeEngine::*failure;  // null: none
    size_t abortAfter;
    int32_t code;
  } cases[] = {
      {"success", nullptr, 0, 0},
      {"abort", nullptr, 1, 1},
      {"encode failure", &FakeEngine::encodeResult, 0, 10},
      {"flush failure", &FakeEngine::deinitResult, 0, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine_ = FakeEngine();
    // Four samples make two chunks, so a finished file reads "CCF".
    engine_.samplesPerChunk = 2;
    if (c.failure) engine_.*c.failure = 1;
    ProgressLog log;
    log.abortAfter = c.abortAfter;
    progress = &log;
    dir.Write("s.mp3", "old mp3");
    // A mode unlike the one a new file usually gets, so kept permissions can be told from fresh
    // ones.
    chmod(dir.File("s.mp3").c_str(), 0640);
    EXPECT_EQ(c.code, Encode(wav));
    // The log ends with this pass of the loop, and progress must not go on pointing to it.
    progress = nullptr;
    EXPECT_EQ((std::vector<std::string>{"s.mp3", "s.wav"}), ScopedTempDir::Names(dir.path()));
    if (c.code != 0) {
      EXPECT_EQ("old mp3", ScopedTempDir::Read(dir.File("s.mp3")));
      continue;
    }
    EXPECT_EQ("CCF", ScopedTempDir::Read(dir.File("s.mp3")));
    // The engine saw the temporary name, which shows that the target was replaced only after the
    // Info frame was written.
    EXPECT_EQ(dir.File(".s.mp3.partial.mp3"), engine_.pathAtInfo);
    EXPECT_EQ("CCF", engine_.fileAtInfo);
    struct stat info;
    ASSERT_EQ(0, stat(dir.File("s.mp3").c_str(), &info));
    EXPECT_EQ(0640u, info.st_mode & 0777);  // the new file keeps the old one's permissions
  }
}

// A target that may not be written is refused before anything is written.
TEST_F(EncoderEngineFake, UnwritableTargetsAreRefused) {
  SKIP_ON_WINDOWS(kWineRoot);
  const std::string wav = Wav(1, 2, 44100, 16, Samples16({1, 2}));
  dir.Write("s.mp3", "old mp3");
  // On POSIX a rename over a read-only file needs only a writable folder, so the refusal has to
  // come from looking at the file itself.
  chmod(dir.File("s.mp3").c_str(), 0444);
  EXPECT_EQ(6, Encode(wav));
  EXPECT_TRUE(engine_.calls.empty());
  EXPECT_EQ((std::vector<std::string>{"s.mp3", "s.wav"}), ScopedTempDir::Names(dir.path()));
  EXPECT_EQ("old mp3", ScopedTempDir::Read(dir.File("s.mp3")));
  chmod(dir.File("s.mp3").c_str(), 0644);

  // Root writes into any folder; a Windows folder has no such permission.
  if (!RunningAsRoot() && platform::kPathSeparator == '/') {
    unlink(dir.File("s.mp3").c_str());
    // The folder can still be listed and read, but no file can be created in it.
    chmod(dir.path().string().c_str(), 0555);
    // Still there from the first encode, so nothing has to be written into the locked folder.
    std::u16string source = Widen(dir.File("s.wav"));
    target.Clear();
    EXPECT_EQ(6, encoder.EncodeFile(source.c_str(), target));
    // Made writable again, or the temporary folder could not be emptied at the end.
    chmod(dir.path().string().c_str(), 0755);
    EXPECT_EQ(std::vector<std::string>{"s.wav"}, ScopedTempDir::Names(dir.path()));
  }
}

// The encode takes a free temporary name when another encode holds the first one, and removes
// one that nobody holds.
TEST_F(EncoderEngineFake, TakenTemporaryNamesArePassedAndLeftOnesRemoved) {
  const std::string wav = Wav(1, 2, 44100, 16, Samples16({1, 2}));
  dir.Write("s.mp3", "old mp3");
  // Another encode is writing the first temporary name (it holds the mark); a file at the
  // third is left from a killed one, and goes.
  std::string taken = dir.Write(".s.mp3.partial.mp3", "another encode's");
  dir.Write(".s.mp3.partial-3.mp3", "left by a killed encode");
  platform::OpenRequest both;
  // Shared for reading and writing, so the test can read the file below while this writer has it
  // open.
  both.read = both.write = both.shareRead = both.shareWrite = true;
  platform::FileHandle writer = platform::OpenFileHandle(taken.c_str(), both);
  ASSERT_NE(writer, platform::kNoFile);
  platform::FileHandle mark = platform::MarkBeingWritten(taken.c_str(), writer);
  ASSERT_NE(mark, platform::kNoFile);
  engine_ = FakeEngine();
  EXPECT_EQ(0, Encode(wav));
  // The first name is held, so the encode moves on to the second.
  EXPECT_EQ(dir.File(".s.mp3.partial-2.mp3"), engine_.pathAtInfo);
  EXPECT_EQ("another encode's", ScopedTempDir::Read(taken));
  EXPECT_EQ("CF", ScopedTempDir::Read(dir.File("s.mp3")));
  // The held file remains, while the one at the third name is gone although the encode did not
  // need that name.
  EXPECT_EQ((std::vector<std::string>{".s.mp3.partial.mp3", "s.mp3", "s.wav"}),
            ScopedTempDir::Names(dir.path()));
  // Once its writer is gone, the next encode of the target removes it.
  platform::CloseFile(mark);
  platform::CloseFile(writer);
  EXPECT_EQ(0, Encode(wav));
  // The leftover was removed and its name used again.
  EXPECT_EQ(dir.File(".s.mp3.partial.mp3"), engine_.pathAtInfo);
  EXPECT_EQ((std::vector<std::string>{"s.mp3", "s.wav"}), ScopedTempDir::Names(dir.path()));
}

TEST_F(EncoderEngineFake, TargetNaming) {
  const std::string wav = Wav(1, 1, 44100, 16, Samples16({1}));
  // The dot in the folder's name tests that the extension is looked for only in the last part of
  // the path: x.y/song must not become x.mp3.
  ASSERT_TRUE(std::filesystem::create_directory(dir.File("x.y")));
  ASSERT_TRUE(std::filesystem::create_directory(dir.File("a")));
  struct Case {
    std::string source, target, expected;
  } cases[] = {
      {"x.y/song.wav", "", "x.y/song.mp3"},
      {"x.y/song", "", "x.y/song.mp3"},
      {"a/s.wav", "../out.mp3", "out.mp3"},
      {"a/s.wav", "out.mp3", "a/out.mp3"},
      {"a/s.wav", dir.File("x.y/abs.mp3"), "x.y/abs.mp3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source + " -> " + c.target);
    std::u16string source = Widen(dir.Write(c.source, wav));
    target.AssignW(Widen(NativeSlashes(c.target)).c_str());
    ASSERT_EQ(0, encoder.EncodeFile(source.c_str(), target));
    // target comes back as the full path that was used, with ".." resolved: ../out.mp3 from folder
    // a is out.mp3 beside it.
    EXPECT_EQ(dir.File(c.expected), Narrow(target));
    EXPECT_EQ("CF", ScopedTempDir::Read(dir.File(c.expected)));
  }
}

TEST_F(EncoderEngineFake, DamagedFilesFailCleanly) {
  // Every cut of a file with odd chunks, an extensible record and a trailing chunk, and the
  // file with single bytes spoiled, gives a result code and never reads outside the data.
  std::string data;
  // Three 24-bit channels take 9 bytes a frame, so 60 bytes are six whole frames and a part of a
  // seventh.
  for (int i = 0; i < 60; ++i) data += char(i * 7);
  // RIFF pads a chunk of odd length with one byte; a reader that forgets it looks for the next
  // chunk one byte too early.
  const std::string wav =
      Riff(Chunk("junk", "abc") + Chunk("fmt ", FmtBody(0xFFFE, 3, 48000, 24, Extensible(24, 1))) +
           Chunk("LIST", "INFOx") + Chunk("data", data) + Chunk("LIST", "tail"));
  // Only the bytes before the samples matter here (each success costs a flush to disk).
  const size_t header = wav.find("data") + 10;
  std::vector<std::string> files;
  // Starts with the empty file.
  for (size_t n = 0; n <= header; ++n) files.push_back(wav.substr(0, n));
  for (size_t i = 0; i < header; ++i) {
    // The two extremes of a byte turn sizes and counts in the header into zero or very large
    // values.
    for (char spoiled : {'\0', '\xFF'}) {
      files.push_back(wav);
      files.back()[i] = spoiled;
    }
  }
  for (const std::string& file : files) {
    engine_ = FakeEngine();
    int32_t result = Encode(file);
    // A damaged file may still encode, have no audio data or have an unsupported format; other
    // codes would blame the target or the engine.
    ASSERT_TRUE(result == 0 || result == 5 || result == 13) << result;
    // At most the 20 frames of the data chunk, two channels of each.
    EXPECT_LE(engine_.samples.size(), 40u);
  }
}
