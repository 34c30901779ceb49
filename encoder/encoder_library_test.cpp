// The adapter on the real engine library and its stand-ins built beside the tests.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "encoder/encoder_engine.h"
#include "tests/system_helpers.h"
#include "tests/engine_test_support.h"
#include "tests/temp_dir.h"
#include "tests/text_helpers.h"
#include "tests/wav_writer.h"

using namespace riff_test;

namespace {

// KORVEN_BIN_DIR must be a string literal, because it is joined to "/" at compile time.
std::string Library(const char* name) {
  return std::string(KORVEN_BIN_DIR "/") + name + kLibraryEnding;
}

// Half a second of a stereo tone at 44100 Hz as 16-bit values.
std::vector<int16_t> Tone() {
  return engine_test::Sine(2, 44100, 0.5);
}

// Copies the samples in the host's byte order. WAV data is little-endian, so the result is a valid
// data chunk on a little-endian host.
template <class T>
std::string Bytes(const std::vector<T>& values) {
  return std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

// The tone stored in another sample format, every sample converting back to the same 16 bits.
std::string StoredTone(uint16_t tag, uint16_t bits, int channels) {
  const std::vector<int16_t> tone = Tone();
  std::string data;
  // The tone is interleaved stereo, so i steps over whole left and right pairs and tone[i + c]
  // picks the channel.
  for (size_t i = 0; i < tone.size(); i += 2) {
    for (int c = 0; c < channels; ++c) {
      // Channels beyond the first two get a loud constant. If any of it were mixed into the
      // output, the MP3 would no longer equal the stereo reference.
      int16_t v = c < 2 ? tone[i + c] : int16_t(12345);
      if (tag == 3 && bits == 32) {
        // Dividing by 32768 only shifts the exponent, and a 16-bit value fits a float's mantissa,
        // so no precision is lost: 16384 becomes exactly 0.5.
        float x = v / 32768.0f;
        data += std::string(reinterpret_cast<const char*>(&x), 4);
      } else if (tag == 3) {
        double x = v / 32768.0;
        data += std::string(reinterpret_cast<const char*>(&x), 8);
      } else {
        // The extra low-order bytes come first, as little-endian order requires. 24-bit samples
        // get 7F, which is 127/256 of a 16-bit step; 32-bit samples get 33 7F, also just under
        // half. With bits at 16 the string is empty and must not reach back().
        std::string low(bits / 8 - 2, '\x33');  // below half a step: rounds away
        if (!low.empty()) low.back() = '\x7F';
        data += low + Le16(uint16_t(v));
      }
    }
  }
  return data;
}

}  // namespace

// Pins which engine entries are required. A library without its version or info tag entry still
// loads with 0, one without the init or VBR header entry gives 3, and a file that does not exist
// gives 2.
TEST(EncoderLibrary, LoadResults) {
  struct Case {
    const char* library;
    int32_t load;
    const char* version;
  } cases[] = {
      {"lame_enc", 0, "3.100"},
      {"lame_enc_no_version", 0, ""},
      {"lame_enc_no_infotag", 0, "3.100"},
      {"lame_enc_no_init", 3, ""},
      {"lame_enc_no_vbrheader", 3, ""},
      {"missing_engine", 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.library);
    // Kept in a named string so that the pointer given to the encoder stays valid for as long as
    // the encoder lives.
    std::string path = Library(c.library);
    EncoderEngine encoder(path.c_str());
    EXPECT_EQ(c.load, encoder.Load());
    // A second call must report the same result as the first, for failures as well as for success.
    EXPECT_EQ(c.load, encoder.Load());
    EXPECT_STREQ(c.version, encoder.VersionText().TextA());
    if (c.load != 0) {
      ScopedTempDir dir;
      // The four bytes "abcd" make one 16-bit stereo sample pair, so the source is a well-formed
      // WAV and the load failure is the only reason to refuse it.
      std::u16string source = Widen(dir.Write("s.wav", Wav(1, 2, 44100, 16, "abcd")));
      String target;
      EXPECT_EQ(c.load, encoder.EncodeFile(source.c_str(), target));
      // A failed load must leave no MP3 beside the source.
      EXPECT_EQ(-1, access(dir.File("s.mp3").c_str(), F_OK));
    }
  }
  // By its program name the engine is found beside the executable.
  EncoderEngine encoder;
  EXPECT_EQ(0, encoder.Load());
  EXPECT_STREQ("3.100", encoder.VersionText().TextA());
}

// Encodes with default settings and an empty target, which puts the MP3 beside the source under
// the same base name. The expected header values follow from the EncoderSettings defaults: 320
// kbps, joint stereo, CRC on while crcSwitch is false, and the source's own rate because
// sampleRate is 0.
TEST(EncoderLibrary, EncodesAWavFileToMp3) {
  ScopedTempDir dir;
  std::u16string source = Widen(dir.Write("tone.wav", Wav(1, 2, 44100, 16, Bytes(Tone()))));
  EncoderEngine encoder;
  String target;
  ASSERT_EQ(0, encoder.EncodeFile(source.c_str(), target));
  std::string mp3 = ScopedTempDir::Read(dir.File("tone.mp3"));
  std::vector<engine_test::Frame> frames = engine_test::Frames(mp3);
  // At 1152 samples per MPEG-1 Layer III frame, 22050 samples need 20 frames, and the Info frame
  // in front makes at least 21.
  ASSERT_GT(frames.size(), 20u);
  const engine_test::Frame& first = frames[0];
  EXPECT_EQ(1, first.mpegVersion);
  EXPECT_EQ(320, first.bitRate);
  EXPECT_EQ(44100, first.sampleRate);
  EXPECT_EQ(1, first.mode);  // joint stereo
  EXPECT_TRUE(first.crc);
  EXPECT_TRUE(engine_test::IsInfoFrame(mp3, first));
  EXPECT_NE(std::string::npos, mp3.substr(first.offset, first.length).find("LAME"));
  engine_test::Decoded decoded = engine_test::Decode(dir.File("tone.mp3"));
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(2, decoded.channels);
  // 0.5 s at 44100 Hz is 22050 samples. Whole frames would give a multiple of 1152, so an exact
  // match shows that the padding at both ends was trimmed.
  EXPECT_EQ(22050u, decoded.samplesPerChannel);
}

TEST(EncoderLibrary, WiderSamplesEncodeLikeTheir16BitValues) {
  ScopedTempDir dir;
  EncoderEngine encoder;
  String target;
  ASSERT_EQ(0,
            encoder.EncodeFile(
                Widen(dir.Write("ref.wav", Wav(1, 2, 44100, 16, Bytes(Tone())))).c_str(), target));
  const std::string reference = ScopedTempDir::Read(dir.File("ref.mp3"));
  struct Case {
    const char* name;
    std::string fmt;
    std::string data;
  } cases[] = {
      {"24-bit", FmtBody(1, 2, 44100, 24), StoredTone(1, 24, 2)},
      {"32-bit", FmtBody(1, 2, 44100, 32), StoredTone(1, 32, 2)},
      {"float", FmtBody(3, 2, 44100, 32), StoredTone(3, 32, 2)},
      {"double", FmtBody(3, 2, 44100, 64), StoredTone(3, 64, 2)},
      // Four of the six channels are speakers above the listener, which the mix to stereo
      // leaves out.
      {"extensible 24-bit 6 channels",
       FmtBody(0xFFFE, 6, 44100, 24, Extensible(24, 1, 0x1 | 0x2 | 0x800 | 0x1000 | 0x2000 | 0x4000)),
       StoredTone(1, 24, 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::u16string source =
        Widen(dir.Write("wide.wav", Riff(Chunk("fmt ", c.fmt) + Chunk("data", c.data))));
    target.Clear();
    ASSERT_EQ(0, encoder.EncodeFile(source.c_str(), target));
    EXPECT_TRUE(ScopedTempDir::Read(dir.File("wide.mp3")) == reference);
  }
}

TEST(EncoderLibrary, WithoutInfoTagEntryTheHeaderIsStillWritten) {
  ScopedTempDir dir;
  std::string path = Library("lame_enc_no_infotag");
  EncoderEngine encoder(path.c_str());
  String target;
  std::u16string source = Widen(dir.Write("tone.wav", Wav(1, 2, 44100, 16, Bytes(Tone()))));
  ASSERT_EQ(0, encoder.EncodeFile(source.c_str(), target));
  std::string mp3 = ScopedTempDir::Read(dir.File("tone.mp3"));
  std::vector<engine_test::Frame> frames = engine_test::Frames(mp3);
  ASSERT_FALSE(frames.empty());
  EXPECT_TRUE(engine_test::IsInfoFrame(mp3, frames[0]));
}

// Files encoded side by side through one engine each get their own Info frame, with and without
// the engine's beWriteInfoTag: every MP3 is the one a single encode gives.
TEST(EncoderLibrary, SideBySideEncodesMatchSingleOnes) {
  for (const char* library : {"lame_enc", "lame_enc_no_infotag"}) {
    SCOPED_TRACE(library);
    ScopedTempDir dir;
    std::string path = Library(library);
    EncoderEngine encoder(path.c_str());
    ASSERT_EQ(0, encoder.Load());
    constexpr int kFiles = 6;
    std::u16string sources[kFiles];
    std::string singles[kFiles];
    for (int i = 0; i < kFiles; ++i) {
      // Lengths run from 0.2 s to 0.95 s, so no two files match and an Info frame written to the
      // wrong MP3 shows up as a difference.
      std::vector<int16_t> tone = engine_test::Sine(2, 44100, 0.2 + 0.15 * i);
      sources[i] = Widen(dir.Write(std::to_string(i) + ".wav", Wav(1, 2, 44100, 16, Bytes(tone))));
      String target;
      ASSERT_EQ(0, encoder.EncodeFile(sources[i].c_str(), target));
      singles[i] = ScopedTempDir::Read(dir.File(std::to_string(i) + ".mp3"));
    }
    int32_t results[kFiles];
    std::vector<std::thread> threads;
    for (int i = 0; i < kFiles; ++i) {
      // i is captured by value because the loop changes it while threads run. The rest is shared
      // by reference, and each thread writes only its own results slot, so no lock is needed here.
      threads.emplace_back([&, i] {
        // A target of its own keeps this output apart from the single encode's MP3, which still
        // lies in the same directory.
        String target(Widen(dir.File(std::to_string(i) + ".side.mp3")).c_str());
        results[i] = encoder.EncodeFile(sources[i].c_str(), target);
      });
    }
    // All threads must finish before results and the files are read, and before the locals they
    // refer to go away.
    for (std::thread& thread : threads) thread.join();
    for (int i = 0; i < kFiles; ++i) {
      EXPECT_EQ(results[i], 0);
      EXPECT_TRUE(ScopedTempDir::Read(dir.File(std::to_string(i) + ".side.mp3")) == singles[i])
          << "file " << i;
    }
  }
}
