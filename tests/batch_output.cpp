/*
 * Makes batch output comparable by cutting what varies between runs, and builds the size and rate
 * texts expected in it. FakeTicks replaces the platform's tick source with a counter the test sets
 * and puts the former source back at its end, so nested objects must end in reverse order.
 */
#include "tests/batch_output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

#include "core/size_text.h"
#include "tests/temp_dir.h"

uint32_t FakeTicks::now = 0;

FakeTicks::FakeTicks() : previous_(platform::SetTickSource(Now)) {}

FakeTicks::~FakeTicks() {
  platform::SetTickSource(previous_);
}

std::string NormalizeBatchOutput(const std::string& out) {
  // The lookahead spares a percentage that ends a real line with \r\n; only those overwritten in
  // place, ended by a lone \r, go.
  static const std::regex percent(R"((\d+%\r(?!\n))+(    \r)?)");
  static const std::regex duration(R"(((?:MP3 encode|FLAC decode) successful\.  )[^\r\n]+\r\n)");
  std::string text = std::regex_replace(out, percent, "");
  return std::regex_replace(text, duration, "$1T\r\n");
}

std::string AfterBanner(const std::string& out) {
  static const std::regex banner(
      R"(KORVEN\.EXE 2\.1 - MP3 Encoder \(LAME \d+\.\d{2,}\) - \S+\r\n[^\r\n]+\r\n\r\n)");
  std::smatch match;
  if (!std::regex_search(out, match, banner) || match.position(0) != 0) {
    ADD_FAILURE() << "no banner at the start of: " << out;
    return out;
  }
  return out.substr(match.length(0));
}

std::string SizeText(double bytes) {
  return SizeTextA(static_cast<int64_t>(bytes)).TextA();
}

std::string RateText(double before, double after) {
  char text[32];
  // From 1000 to 230 bytes gives 77%; before must not be 0.
  snprintf(text, sizeof text, "%.0f%%", (before - after) * 100 / before);
  return text;
}

bool LooksLikeMp3(const std::string& path) {
  std::string bytes = ScopedTempDir::Read(path);
  size_t start = 0;
  // An ID3v2 tag: "ID3", version, flags, then its size in four 7-bit bytes.
  if (bytes.compare(0, 3, "ID3") == 0 && bytes.size() > 10) {
    // The stored size leaves out the 10-byte header: size bytes 00 00 02 01 mean 2 * 128 + 1 =
    // 257, so audio starts at 267.
    start = 10 + ((bytes[6] & 0x7F) << 21 | (bytes[7] & 0x7F) << 14 | (bytes[8] & 0x7F) << 7 |
                  (bytes[9] & 0x7F));
  }
  return bytes.size() > start + 1000 && static_cast<unsigned char>(bytes[start]) == 0xFF &&
         (static_cast<unsigned char>(bytes[start + 1]) & 0xE0) == 0xE0;
}
