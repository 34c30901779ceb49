// The LAME tag's CRC, folded or by table, and the frames' CRC, against CRCs computed bit by
// bit.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "analysis/stream_headers.h"
#include "tests/audit_fixtures.h"

namespace {

TEST(LameCrc16, EqualsTheBitByBitCrcForEveryLengthAndStart) {
  std::mt19937 random(29);
  std::string bytes(5000, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  for (size_t length : {0, 1, 15, 16, 17, 63, 64, 127, 128, 129, 191, 192, 200, 255, 1000, 1023,
                        1024, 1025, 1279, 1300, 2047, 4963}) {
    SCOPED_TRACE(length);
    EXPECT_EQ(LameCrc16(0, data, static_cast<int64_t>(length)),
              audit_test::ReferenceLameCrc(bytes.substr(0, length)));
    // Continued from the CRC of what came before, as the walk runs it frame by frame.
    const uint32_t head = LameCrc16(0, data, 37);
    EXPECT_EQ(LameCrc16(head, data + 37, static_cast<int64_t>(length)),
              audit_test::ReferenceLameCrc(bytes.substr(0, 37 + length)));
  }
}

// The frames' CRC-16, eight bytes at a time and one at a time, against one computed bit by
// bit (polynomial 0x8005, most significant bit first).
TEST(FrameCrc16, EqualsTheBitByBitCrcForEveryLengthAndStart) {
  std::mt19937 random(3);
  std::string bytes(100, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  const auto reference = [&](uint32_t crc, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      crc ^= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 8;
      for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? ((crc << 1) ^ 0x8005) & 0xFFFF : crc << 1;
    }
    return crc & 0xFFFF;
  };
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  for (size_t n = 0; n <= bytes.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(FrameCrc16(0xFFFF, data, static_cast<int64_t>(n)), reference(0xFFFF, n));
    EXPECT_EQ(FrameCrc16(0x1234, data, static_cast<int64_t>(n)), reference(0x1234, n));
  }
}

TEST(LameCrc16, JoinsTheCrcsOfTwoRuns) {
  std::mt19937 random(7);
  std::string bytes(70000, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  for (int64_t split : {0, 1, 2, 255, 256, 4096, 65537, 70000}) {
    SCOPED_TRACE(split);
    const int64_t rest = static_cast<int64_t>(bytes.size()) - split;
    EXPECT_EQ(LameCrc16Joined(LameCrc16(0, data, split), LameCrc16(0, data + split, rest), rest),
              LameCrc16(0, data, static_cast<int64_t>(bytes.size())));
  }
}

}  // namespace
