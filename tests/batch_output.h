// Helpers for comparing korven's batch output with the expected text.
#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"

// The output with the running percentages taken out (with the spaces that wipe a parallel
// batch's percentage before a block) and the durations of the decode and the encode replaced
// by T.
std::string NormalizeBatchOutput(const std::string& out);
// The text after the banner's lines; fails the test when the output does not start with them.
std::string AfterBanner(const std::string& out);
// A size as the size lines show it ("1023 bytes", "3.52 KB", "1.20 MB"): the product's own
// formatter, which core/size_text_test.cpp checks.
std::string SizeText(double bytes);
// A compression rate as the size lines show it: "77%".
std::string RateText(double before, double after);
// True when the file holds MPEG audio frames, after an ID3v2 tag when one leads.
bool LooksLikeMp3(const std::string& path);

// The tick counter while the object lives: the test sets now.
class FakeTicks {
 public:
  FakeTicks();
  ~FakeTicks();
  FakeTicks(const FakeTicks&) = delete;
  FakeTicks& operator=(const FakeTicks&) = delete;

  static uint32_t now;

 private:
  static uint32_t Now() { return now; }
  platform::TickSource previous_;
};
