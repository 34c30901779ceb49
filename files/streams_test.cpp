/*
 * Checks the stream reads on disk and in memory, and the memory stream's writes. Each StreamTest
 * case runs once per kind of stream: Open fills the chosen one and hands it out as an InputStream,
 * so both must give the same results and the same positions. The MemoryStream tests then cover
 * what concerns the buffer itself: its bounds, overwriting, growth and reserved room.
 */
#include "files/streams.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "files/disk_file.h"
#include "files/file_error.h"
#include "files/memory_stream.h"
#include "tests/temp_dir.h"
#include "tests/text_helpers.h"

namespace {

// The same checks run on a disk file (the shared implementations) and on a memory stream (its
// own buffer reads).
class StreamTest : public testing::TestWithParam<bool> {
 protected:
  // The test parameter picks the stream: true for memory, false for disk. The reference is to a
  // fixture member and stays valid until the test ends.
  InputStream& Open(const std::string& bytes) {
    if (GetParam()) {
      memory_.write(bytes.data(), static_cast<int32_t>(bytes.size()));
      // Writing leaves the position after the bytes, where there is nothing to read.
      memory_.seek(0);
      return memory_;
    }
    // Appended rather than "|" + a temporary, which sets off GCC 12's false -Wrestrict at -O3.
    std::string path = "|";
    path += dir_.Write("stream.bin", bytes);
    EXPECT_EQ(disk_.open(path.c_str(), DiskFile::OpenExisting), FileError::kSuccess);
    return disk_;
  }

  // Members are destroyed in reverse order, so disk_ goes before the folder its file lies in.
  ScopedTempDir dir_;
  DiskFile disk_;
  MemoryStream memory_;
};

TEST_P(StreamTest, ReadsTextsUpToTheirTerminators) {
  // The length is given because the literal holds zeros. "one" and its zero fill bytes 0 to 3, the
  // 16-bit "two" bytes 4 to 9, its zero unit 10 and 11, and "tail" the last four, hence the
  // positions 4 and 12 below.
  std::string bytes("one\0t\0w\0o\0\0\0tail", 16);
  InputStream& stream = Open(bytes);
  String text("old");
  ASSERT_TRUE(stream.readTextA(text));
  EXPECT_EQ(Bytes(text), "one");
  EXPECT_EQ(stream.tell(), 4);
  ASSERT_TRUE(stream.readTextW(text));
  EXPECT_EQ(U8(text), "two");
  EXPECT_EQ(stream.tell(), 12);
  ASSERT_TRUE(stream.readTextA(text));  // no terminator: the rest
  EXPECT_EQ(Bytes(text), "tail");
  EXPECT_FALSE(stream.readTextA(text));
  EXPECT_EQ(Bytes(text), "tail");
  EXPECT_FALSE(stream.readTextW(text));
}

TEST_P(StreamTest, LongTextsSpanSeveralChunks) {
  // 1500 bytes need three chunks of 512. The 16-bit text takes 2400 bytes, more than two chunks of
  // 1024, and starts at the odd offset 1501, so units must be counted from the start of the text
  // and not of the stream. The final "z" shows that the surplus was given back exactly.
  std::string longA(1500, 'a');
  std::string longW;
  for (int i = 0; i < 1200; ++i) longW += std::string("b\0", 2);
  InputStream& stream = Open(longA + std::string(1, '\0') + longW + std::string(2, '\0') + "z");
  String text;
  ASSERT_TRUE(stream.readTextA(text));
  EXPECT_EQ(text.length, 1500);
  ASSERT_TRUE(stream.readTextW(text));
  EXPECT_EQ(text.CountW(), 1200);
  EXPECT_EQ(stream.peekByteValue(), 'z');
}

TEST_P(StreamTest, PeeksLeaveThePositionAlone) {
  InputStream& stream = Open("\x01\x02\x03");
  uint8_t byte = 0;
  uint16_t word = 0;
  EXPECT_EQ(stream.byteBefore(), 0);
  EXPECT_EQ(stream.wordBefore(), 0);
  ASSERT_TRUE(stream.peekWord(word));
  EXPECT_EQ(word, 0x0201);
  ASSERT_TRUE(stream.skip(2));
  EXPECT_EQ(stream.wordBefore(), 0x0201);
  EXPECT_EQ(stream.byteBefore(), 0x02);
  EXPECT_TRUE(stream.peekByte(byte));
  EXPECT_EQ(byte, 3);
  // Only one byte is left at position 2. The failed peek must undo any partial read, which the
  // tell below confirms.
  EXPECT_FALSE(stream.peekWord(word));
  EXPECT_EQ(stream.peekWordValue(), 0);
  EXPECT_EQ(stream.tell(), 2);
  EXPECT_TRUE(stream.hasMore());
  ASSERT_TRUE(stream.seekFromEnd(0));
  EXPECT_FALSE(stream.hasMore());
  EXPECT_FALSE(stream.peekByte(byte));
  EXPECT_EQ(stream.peekByteValue(), 0);
  EXPECT_EQ(stream.tell(), 3);
}

TEST_P(StreamTest, ReadAtReturnsToThePosition) {
  InputStream& stream = Open("abcdef");
  char buffer[4] = {};
  ASSERT_TRUE(stream.seek(1));
  EXPECT_TRUE(stream.readAt(buffer, 3, 3));
  EXPECT_EQ(std::string(buffer, 3), "def");
  EXPECT_EQ(stream.tell(), 1);
  // Two bytes remain from offset 4, so four cannot be read, yet the position still returns to 1.
  EXPECT_FALSE(stream.readAt(buffer, 4, 4));  // past the end
  EXPECT_EQ(stream.tell(), 1);
  EXPECT_FALSE(stream.readAt(buffer, 1, -1));
  EXPECT_EQ(stream.tell(), 1);
  // A count of 0 succeeds before the buffer or the offset is looked at.
  EXPECT_TRUE(stream.readAt(nullptr, 0, -5));
}

INSTANTIATE_TEST_SUITE_P(DiskAndMemory, StreamTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& param) {
                           return param.param ? "Memory" : "Disk";
                         });

TEST(MemoryStream, ReadsWithinTheBuffer) {
  MemoryStream stream;
  ASSERT_TRUE(stream.write("abc", 3));
  ASSERT_TRUE(stream.seek(1));
  char buffer[4] = {'x', 'x', 'x', 'x'};
  EXPECT_TRUE(stream.read(nullptr, 0));
  EXPECT_FALSE(stream.read(buffer, 4));  // what remains, then zeros
  EXPECT_EQ(std::string(buffer, 4), std::string("bc\0\0", 4));
  EXPECT_EQ(stream.tell(), 3);
  // The end, position 3, can be reached, but nothing beyond it; a refused move leaves the position
  // alone.
  EXPECT_FALSE(stream.seek(4));
  EXPECT_FALSE(stream.skip(-4));
  EXPECT_EQ(stream.tell(), 3);
  ASSERT_TRUE(stream.seek(0));
  EXPECT_EQ(stream.readSome(buffer, 10), 3);
  EXPECT_EQ(stream.readSome(buffer, 10), 0);
}

TEST(MemoryStream, WritesOverwriteFromThePosition) {
  MemoryStream stream;
  EXPECT_TRUE(stream.write(nullptr, 0));
  // A negative count is refused, and so is a null source unless the count is 0.
  EXPECT_FALSE(stream.write("a", -1));
  EXPECT_FALSE(stream.write(nullptr, 1));
  ASSERT_TRUE(stream.write("hello", 5));
  EXPECT_GE(stream.buffer().capacity, 5 + 4096);
  ASSERT_TRUE(stream.seek(0));
  ASSERT_TRUE(stream.write("HE", 2));
  EXPECT_EQ(Bytes(stream.buffer()), "HEllo");
  ASSERT_TRUE(stream.seek(4));
  // From position 4 the first byte replaces the "o" and the second extends the content to six
  // bytes.
  ASSERT_TRUE(stream.write("O!", 2));
  EXPECT_EQ(Bytes(stream.buffer()), "HEllO!");
  EXPECT_EQ(stream.buffer().TextA()[6], 0);
  // Its own bytes can be written again, even when the buffer moves.
  String& bytes = stream.buffer();
  ASSERT_TRUE(stream.seekFromEnd(0));
  // Each pass appends the whole content to itself, doubling it: 6 bytes become 6 * 2^14 = 98304.
  // The source lies in the buffer being grown, so its bytes must survive a reallocation. The
  // reference gives the current data and length on every pass.
  for (int i = 0; i < 14; ++i) ASSERT_TRUE(stream.write(bytes.data, bytes.length));
  EXPECT_EQ(stream.size(), 6 << 14);
  EXPECT_EQ(Bytes(stream.buffer()).substr(0, 12), "HEllO!HEllO!");
}

// Reserving raises the capacity alone: the size stays 0, and the first write still lands at the
// start.
TEST(MemoryStream, ReservesWithoutChangingTheContent) {
  MemoryStream stream;
  stream.reserve(100000);
  EXPECT_GE(stream.buffer().capacity, 100002);
  EXPECT_EQ(stream.size(), 0);
  EXPECT_FALSE(stream.hasMore());
  ASSERT_TRUE(stream.write("x", 1));
  EXPECT_EQ(Bytes(stream.buffer()), "x");
}

}  // namespace
