// The LAME tag's CRC, folded or by table, against a CRC computed bit by bit.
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
