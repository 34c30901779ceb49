// MP3 files with one fault each, and files of valid layouts, for the tests of the audit and
// of the repair: made from the engine's MP3 files and the tag blocks of the MP3 builder.
#pragma once

#include <string>
#include <vector>

namespace audit_test {

struct AuditFixture {
  std::string name;   // also the file name the program tests give it, with ".mp3"
  std::string bytes;
  std::vector<std::string> kinds;  // the JSON kinds of the problems --check reports, in order
  std::string verdict;             // "clean", "problems", "not_mpeg"
  // Whether --fix repairs it, and the file whose audio frames the repaired copy must decode
  // to (empty: not repaired).
  std::string repairedAudio;
};

// The fixtures: each fault kind, the valid layouts and the MP3Gain case.
const std::vector<AuditFixture>& AuditFixtures();

// CRC-16 (polynomial 0x8005, reflected, start 0) computed bit by bit: the LAME tag's CRCs.
uint32_t ReferenceLameCrc(const std::string& bytes);
// The LAME tag of an MPEG 1 stereo file from the engine with its encoder string replaced and
// its tag CRC made true again: the tag ffmpeg's encoder writes.
std::string WithEncoder(std::string mp3, const std::string& encoder);

// The PCM of each frame libmpg123 decodes from the file, in order (not gapless).
std::vector<std::string> DecodedFrames(const std::string& path);

}  // namespace audit_test
