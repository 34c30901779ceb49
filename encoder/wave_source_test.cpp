/*
 * Checks WaveSource and QueryFormat on small files built in memory and written to a temporary
 * directory. The first tests state the expected result of each layout, record or call order by
 * hand. The buffered search is instead compared with ReferenceRiff, a plain model that walks the
 * same bytes without a buffer, so large generated files need no hand-written results. ReadAll
 * collects the delivered data for nearly all of these comparisons. The last test sets a stop
 * request and has to clear it again before its source can search.
 */
#include "encoder/wave_source.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "files/memory_stream.h"
#include "platform/stop_request.h"
#include "tests/temp_dir.h"
#include "tests/text_helpers.h"
#include "tests/wav_writer.h"

using namespace riff_test;

namespace {

// Every byte the source delivers from its data chunk, read in pieces of 3.
std::string ReadAll(WaveSource& source) {
  // The 8 bytes of kAudio come as 3, 3 and 2. A source that is not in its data gives 0 at once,
  // hence an empty string.
  std::string out;
  char piece[3];
  while (int32_t got = source.readSome(piece, sizeof(piece))) out.append(piece, got);
  return out;
}

// This body has 16 bytes, 2 fewer than the record read from it, so files using it also test
// reading into the next chunk's header and going back.
const std::string kFmt = Chunk("fmt ", FmtBody(1, 2, 44100, 16));
const std::string kAudio = "abcdefgh";

}  // namespace

// A format can be found where the data cannot: SeekData reads the format chunk first and then
// searches only forward, so data placed before it is missed. That is why queried and seeked are
// separate.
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
      {"fmt cut short", Riff("") + "fmt " + Le32(16) + "12345", false, false, ""},
      {"empty file", "", false, false, ""},
  };
  ScopedTempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::u16string path = Widen(dir.Write("t.wav", c.file));
    WaveFormat format;
    EXPECT_EQ(c.queried, QueryFormat(path.c_str(), format));
    WaveSource source;
    // Opening succeeds even for the empty file, since Open does not look at the chunks; SeekData
    // judges the layout.
    ASSERT_EQ(0, source.Open(path.c_str()));
    EXPECT_EQ(c.seeked, source.SeekData(&format) == 0);
    EXPECT_EQ(c.data, ReadAll(source));
    // The same bytes in memory give the same.
    MemoryStream memory;
    memory.buffer().AssignA(c.file.data(), static_cast<int32_t>(c.file.size()));
    EXPECT_EQ(c.queried, WaveSource(memory).ReadFormat(format));
    // The temporary reader above has moved the shared stream; the constructor rewinds it, so this
    // one starts at the beginning again.
    WaveSource fromMemory(memory);
    EXPECT_EQ(c.seeked, fromMemory.SeekData(&format) == 0);
    EXPECT_EQ(c.data, ReadAll(fromMemory));
  }
}

// tag is the code as it stands in the record, storedTag the one SampleFormatTag resolves. They
// differ only for 0xFFFE, and the cut record gives 0 because it has fewer than the 40 bytes a full
// subformat needs.
TEST(WaveSource, FormatRecords) {
  struct Case {
    const char* name;
    std::string fmt;
    uint16_t tag, channels, bits, storedTag;
  } cases[] = {
      {"16-byte pcm", FmtBody(1, 2, 44100, 16), 1, 2, 16, 1},
      {"18-byte float", FmtBody(3, 1, 48000, 32, "") + Le16(0), 3, 1, 32, 3},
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
    // The record is packed, so comparing bytes is sound, and it covers the fields not checked
    // above, such as samplesPerSec.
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
  // Without a format argument the search goes straight to the data chunk and passes over the
  // format chunk like any other.
  ASSERT_EQ(0, source.SeekData());
  EXPECT_EQ(10u, source.DataSize());
  ASSERT_TRUE(source.read(buffer, 4));
  EXPECT_EQ("0123", std::string(buffer, 4));
  EXPECT_FALSE(source.read(buffer, 8));  // only 6 left: they come, but the read fails
  // The failed read used up the last 6 bytes, so position_ is now 10, equal to the size.
  EXPECT_EQ(0, source.readSome(buffer, 8));
  EXPECT_EQ(0, source.Close());
  EXPECT_EQ(1, source.Close());
  EXPECT_EQ(0, source.readSome(buffer, 4));
}

// Open reports 1 and leaves nothing open; QueryFormat turns that into false without looking for a
// format.
TEST(WaveSource, MissingFileFailsToOpen) {
  ScopedTempDir dir;
  std::u16string path = Widen(dir.File("missing.wav"));
  WaveSource source;
  EXPECT_EQ(1, source.Open(path.c_str()));
  EXPECT_FALSE(source.IsOpen());
  WaveFormat format;
  EXPECT_FALSE(QueryFormat(path.c_str(), format));
}

namespace {

// The chunk search as its rules state it, one header read at a time over the file's bytes:
// the slow reference that the buffered reader must agree with.
class ReferenceRiff {
 public:
  explicit ReferenceRiff(const std::string& file) : file_(file) {}

  // What QueryFormat and Open + SeekData(&format) + reading the data give.
  struct Outcome {
    bool queried = false;
    std::string record;  // the 18 bytes handed out, extraSize cleared
    bool seeked = false;
    std::string data;
  };

  // Makes two separate passes, each from position 0, as QueryFormat and SeekData work on
  // separately opened sources.
  Outcome Run() {
    Outcome out;
    pos_ = 0;
    int64_t riffEnd = 0;
    std::string buffer;
    out.queried = DescendRiff(riffEnd) && ReadFormatChunk(buffer);
    if (out.queried) out.record = buffer.substr(0, 16) + std::string(2, '\0');
    pos_ = 0;
    if (!DescendRiff(riffEnd)) return out;
    // The result is ignored, as in SeekData: only the data search decides whether seeking
    // succeeds.
    ReadFormatChunk(buffer);
    int64_t dataStart = 0;
    uint32_t dataSize = 0;
    out.seeked = Descend("data", riffEnd, dataStart, dataSize);
    if (out.seeked) out.data = Read(dataSize);
    return out;
  }

 private:
  // Chunks are padded to an even length: a body of 5 bytes at 20 ends at 26. The sum is 64-bit, so
  // a size near 4 GiB does not wrap.
  static int64_t EndOf(int64_t start, uint32_t size) { return start + size + (size & 1); }

  std::string Read(int64_t n) {
    // Skipping a chunk whose declared size exceeds the file leaves pos_ past the end, where substr
    // would throw.
    if (pos_ >= static_cast<int64_t>(file_.size())) return "";
    std::string got = file_.substr(pos_, n);
    pos_ += got.size();
    return got;
  }
  bool Header(std::string& id, uint32_t& size) {
    std::string header = Read(8);
    if (header.size() < 8) return false;
    id = header.substr(0, 4);
    // char may be signed, so each byte is made unsigned before it is widened. The bytes E8 03 00
    // 00 give 232 + 3 * 256 = 1000.
    size = static_cast<uint8_t>(header[4]) | static_cast<uint8_t>(header[5]) << 8 |
           static_cast<uint8_t>(header[6]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(header[7])) << 24;
    return true;
  }
  bool DescendRiff(int64_t& end) {
    for (;;) {
      std::string id;
      uint32_t size;
      if (!Header(id, size)) return false;
      const int64_t start = pos_;
      // A RIFF chunk under 4 bytes has no room for a form type; reading one would take bytes of
      // the next chunk.
      if (id == "RIFF" && size >= 4) {
        std::string form = Read(4);
        if (form.size() < 4) return false;
        if (form == "WAVE") {
          end = EndOf(start, size);
          return true;
        }
      }
      // Counted from start, so it is right whether or not the form type was read. A RIFF chunk of
      // another form is skipped whole.
      pos_ = EndOf(start, size);
    }
  }
  bool Descend(const std::string& wanted, int64_t parentEnd, int64_t& start, uint32_t& size) {
    for (;;) {
      // Only the 8-byte header has to fit in the parent, so an empty chunk may end exactly at
      // parentEnd. A negative parentEnd means no bound.
      if (parentEnd >= 0 && pos_ + 8 > parentEnd) return false;
      std::string id;
      if (!Header(id, size)) return false;
      start = pos_;
      if (id == wanted) return true;
      // Each pass moves on at least 8 bytes, even for an empty chunk, so the loop ends at the
      // latest with the file.
      pos_ = EndOf(start, size);
    }
  }
  bool ReadFormatChunk(std::string& buffer) {
    int64_t start;
    uint32_t size;
    if (!Descend("fmt ", -1, start, size)) return false;
    buffer = Read(18);
    bool complete = buffer.size() == 18;
    if (complete) {
      const int extra = static_cast<uint8_t>(buffer[16]) | static_cast<uint8_t>(buffer[17]) << 8;
      if (extra >= 1 && extra <= 255) {
        const std::string more = Read(extra);
        buffer += more;
        complete = static_cast<int>(more.size()) == extra;
      }
    }
    // After a 16-byte chunk this moves back 2 bytes, from start + 18 to start + 16.
    pos_ = EndOf(start, size);
    return complete;
  }

  // Refers to the caller's string, which must outlive this object.
  const std::string& file_;
  int64_t pos_ = 0;
};

std::string Zeros(size_t n) {
  return std::string(n, '\0');
}

// The fixed seed gives the same bytes on every run. They come from bits 16 to 23 because the low
// bits of such a generator repeat after short periods.
std::string Noise(size_t n) {
  std::string bytes(n, '\0');
  uint32_t state = 12345;
  for (char& b : bytes) b = static_cast<char>((state = state * 1103515245 + 12345) >> 16);
  return bytes;
}

}  // namespace

// Zero-filled space (empty chunks of identifier 0), the edges of the reader's 64 KiB buffer and
// moves back across them: the buffered reader finds what the one-header-at-a-time rules find.
TEST(WaveSource, BufferedSearchAgreesWithTheChunkRules) {
  struct Case {
    std::string name;
    std::string file;
  };
  std::vector<Case> cases;
  const std::string wave = Riff(kFmt + Chunk("data", kAudio));
  // Headers are read 8 bytes apart through the zeros, so the skew decides how the next real header
  // is met. 70000 is a multiple of 8, so skew 0 finds "RIFF"; with skew 4 those letters are taken
  // as the size of an empty identifier, and the search jumps past the end of the file.
  for (size_t skew : {0, 1, 3, 4, 7}) {
    const std::string s = std::to_string(skew);
    cases.push_back({"zeros before, skew " + s, Zeros(70000 + skew) + wave});
    cases.push_back(
        {"zeros between, skew " + s, Riff(kFmt + Zeros(131072 + skew) + Chunk("data", kAudio))});
    // The RIFF chunk ends inside the zeros; the data chunk lies beyond its end.
    cases.push_back({"parent ends in zeros, skew " + s,
                     Chunk("RIFF", "WAVE" + kFmt + Zeros(100000), 4 + kFmt.size() + 50000 + skew) +
                         Chunk("data", kAudio)});
    // The header fills the last 8 bytes before 65536 and its body starts right there. With an odd
    // size the rules also skip a pad byte the file does not have, so both searches go on one byte
    // into the RIFF header.
    cases.push_back({"chunk of id 0 with a size, skew " + s,
                     Zeros(65528) + Le32(0) + Le32(16 + skew) + Noise(16 + skew) + wave});
  }
  // A 16-byte format chunk read as 18 bytes and left again 2 bytes back, at every place
  // around the first buffer's end.
  for (size_t pad = 65480; pad < 65520; ++pad) {
    // The format header starts at 12 + 8 + pad, rounded up to even: from 65500 to 65540, so it
    // falls before, across and after 65536.
    cases.push_back({"fmt at the buffer's end, pad " + std::to_string(pad),
                     Riff(Chunk("JUNK", Noise(pad)) + kFmt + Chunk("data", Noise(100)))});
  }
  // Being read in pieces of 3, the data has some pieces that straddle a 64 KiB boundary.
  cases.push_back(
      {"large data", Riff(kFmt + Chunk("LIST", Zeros(9)) + Chunk("data", Noise(200001)))});
  cases.push_back({"data larger than the file", Riff(kFmt + Chunk("data", Noise(70000), 1 << 30))});
  cases.push_back({"only zeros", Zeros(300000)});
  // 300000 is a multiple of 8, so the search arrives exactly at the tail and finds 3 bytes where a
  // header needs 8.
  cases.push_back({"zeros then a tail", Zeros(300000) + "RIF"});

  ScopedTempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReferenceRiff::Outcome expected = ReferenceRiff(c.file).Run();
    std::u16string path = Widen(dir.Write("t.wav", c.file));
    WaveFormat format;
    ASSERT_EQ(expected.queried, QueryFormat(path.c_str(), format));
    // The record is compared only when one was found; otherwise format was never filled.
    if (expected.queried) {
      EXPECT_EQ(expected.record, std::string(reinterpret_cast<const char*>(&format), 18));
    }
    WaveSource source;
    ASSERT_EQ(0, source.Open(path.c_str()));
    ASSERT_EQ(expected.seeked, source.SeekData(&format) == 0);
    EXPECT_EQ(expected.data, ReadAll(source));
  }
}

// While the request stands a file still opens, but the chunk searches fail, both in QueryFormat
// and in SeekData.
TEST(WaveSource, StopRequestEndsTheChunkSearch) {
  ScopedTempDir dir;
  std::u16string path = Widen(dir.Write("t.wav", Riff(kFmt + Chunk("data", kAudio))));
  platform::RequestStop();
  WaveFormat format;
  EXPECT_FALSE(QueryFormat(path.c_str(), format));
  WaveSource source;
  ASSERT_EQ(0, source.Open(path.c_str()));
  EXPECT_NE(0, source.SeekData(&format));
  platform::ClearStopRequest();
  // The same source succeeds without being reopened, so the stopped search has not lost the start
  // of the file.
  EXPECT_EQ(0, source.SeekData(&format));
  EXPECT_EQ(kAudio, ReadAll(source));
}
