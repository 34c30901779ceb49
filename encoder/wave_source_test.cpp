#include "encoder/wave_source.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "encoder/riff_test_bytes.h"
#include "tests/temp_dir.h"
#include "tests/text_helpers.h"

using namespace riff_test;

namespace {

// Every byte the source delivers from its data chunk, read in pieces of 3.
std::string ReadAll(WaveSource& source) {
  std::string out;
  char piece[3];
  while (int32_t got = source.readSome(piece, sizeof(piece))) out.append(piece, got);
  return out;
}

const std::string kFmt = Chunk("fmt ", FmtBody(1, 2, 44100, 16));
const std::string kAudio = "abcdefgh";

}  // namespace

TEST(WaveSource, ChunkLayouts) {
  struct Case {
    const char* name;
    std::string file;
    bool queried;      // QueryFormat succeeds
    bool seeked;       // SeekData succeeds
    std::string data;  // what the data chunk delivers
  } cases[] = {
      {"canonical", Riff(kFmt + Chunk("data", kAudio)), true, true, kAudio},
      {"list between and after",
       Riff(kFmt + Chunk("LIST", "INFOxx") + Chunk("data", kAudio) + Chunk("LIST", "trailing")),
       true, true, kAudio},
      {"odd chunks padded",
       Riff(Chunk("junk", "abc") + kFmt + Chunk("odd ", "x") + Chunk("data", "12345") +
            Chunk("LIST", "zz")),
       true, true, "12345"},
      {"data before fmt", Riff(Chunk("data", kAudio) + kFmt + Chunk("LIST", "x")), true, false, ""},
      {"no data", Riff(kFmt + Chunk("LIST", "x")), true, false, ""},
      // The record is read as 18 bytes, which a 16-byte chunk at the very end lacks.
      {"16-byte fmt last", Riff(Chunk("data", kAudio) + kFmt), false, false, ""},
      {"no fmt", Riff(Chunk("data", kAudio)), false, false, ""},
      {"not WAVE", Riff(kFmt + Chunk("data", kAudio), "AVI "), false, false, ""},
      {"other chunk first", Chunk("JUNK", "ab") + Riff(kFmt + Chunk("data", kAudio)), true, true,
       kAudio},
      {"empty data", Riff(kFmt + Chunk("data", "")), true, true, ""},
      {"data larger than file", Riff(kFmt + Chunk("data", kAudio, 1000)), true, true, kAudio},
      {"fmt cut short", Riff("") + "fmt " + U32(16) + "12345", false, false, ""},
      {"empty file", "", false, false, ""},
  };
  ScopedTempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::u16string path = Widen(dir.Write("t.wav", c.file));
    WaveFormat format;
    EXPECT_EQ(c.queried, QueryFormat(path.c_str(), format));
    WaveSource source;
    ASSERT_EQ(0, source.Open(path.c_str()));
    EXPECT_EQ(c.seeked, source.SeekData(&format) == 0);
    EXPECT_EQ(c.data, ReadAll(source));
  }
}

TEST(WaveSource, FormatRecords) {
  struct Case {
    const char* name;
    std::string fmt;
    uint16_t tag, channels, bits, storedTag;
  } cases[] = {
      {"16-byte pcm", FmtBody(1, 2, 44100, 16), 1, 2, 16, 1},
      {"18-byte float", FmtBody(3, 1, 48000, 32, "") + U16(0), 3, 1, 32, 3},
      {"extensible pcm", FmtBody(0xFFFE, 6, 48000, 24, Extensible(24, 1)), 0xFFFE, 6, 24, 1},
      {"extensible float", FmtBody(0xFFFE, 2, 48000, 32, Extensible(32, 3)), 0xFFFE, 2, 32, 3},
      {"extensible other", FmtBody(0xFFFE, 2, 48000, 16, Extensible(16, 2)), 0xFFFE, 2, 16, 2},
      {"extensible cut", FmtBody(0xFFFE, 2, 48000, 16, std::string("\x10\x00", 2)), 0xFFFE, 2, 16,
       0},
  };
  ScopedTempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::u16string path =
        Widen(dir.Write("t.wav", Riff(Chunk("fmt ", c.fmt) + Chunk("data", kAudio))));
    WaveFormat queried;
    ASSERT_TRUE(QueryFormat(path.c_str(), queried));
    EXPECT_EQ(c.tag, queried.formatTag);
    EXPECT_EQ(c.channels, queried.channels);
    EXPECT_EQ(c.bits, queried.bitsPerSample);
    EXPECT_EQ(0, queried.extraSize);

    WaveSource source;
    WaveFormat format;
    ASSERT_EQ(0, source.Open(path.c_str()));
    ASSERT_EQ(0, source.SeekData(&format));
    EXPECT_EQ(0, memcmp(&queried, &format, sizeof(format)));
    EXPECT_EQ(c.storedTag, source.SampleFormatTag());
    EXPECT_EQ(kAudio, ReadAll(source));
  }
}

TEST(WaveSource, ReadsOnlyInsideTheData) {
  ScopedTempDir dir;
  std::u16string path = Widen(dir.Write("t.wav", Riff(kFmt + Chunk("data", "0123456789"))));
  WaveSource source;
  char buffer[16];
  EXPECT_EQ(0, source.readSome(buffer, 4));
  EXPECT_NE(0, source.SeekData());  // nothing open
  ASSERT_EQ(0, source.Open(path.c_str()));
  EXPECT_TRUE(source.read(buffer, 0));
  EXPECT_FALSE(source.read(buffer, 1));  // not in the data yet
  ASSERT_EQ(0, source.SeekData());
  EXPECT_EQ(10u, source.DataSize());
  ASSERT_TRUE(source.read(buffer, 4));
  EXPECT_EQ("0123", std::string(buffer, 4));
  EXPECT_FALSE(source.read(buffer, 8));  // only 6 left: they come, but the read fails
  EXPECT_EQ(0, source.readSome(buffer, 8));
  EXPECT_EQ(0, source.Close());
  EXPECT_EQ(1, source.Close());
  EXPECT_EQ(0, source.readSome(buffer, 4));
}

TEST(WaveSource, MissingFileFailsToOpen) {
  ScopedTempDir dir;
  std::u16string path = Widen(dir.File("missing.wav"));
  WaveSource source;
  EXPECT_EQ(1, source.Open(path.c_str()));
  EXPECT_FALSE(source.IsOpen());
  WaveFormat format;
  EXPECT_FALSE(QueryFormat(path.c_str(), format));
}
