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
  for (size_t length : {0, 1, 15, 16, 17, 63, 64, 127, 128, 129, 191, 192, 200, 255, 1000, 4963}) {
    SCOPED_TRACE(length);
    EXPECT_EQ(LameCrc16(0, data, static_cast<int64_t>(length)),
              audit_test::ReferenceLameCrc(bytes.substr(0, length)));
    // Continued from the CRC of what came before, as the walk runs it frame by frame.
    const uint32_t head = LameCrc16(0, data, 37);
    EXPECT_EQ(LameCrc16(head, data + 37, static_cast<int64_t>(length)),
              audit_test::ReferenceLameCrc(bytes.substr(0, 37 + length)));
  }
}

}  // namespace
