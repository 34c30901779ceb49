// One input of the tag-transfer fuzz target: the calls it makes and the properties it checks,
// shared by the target (fuzz/tag_transfer_fuzzer.cpp) and the unit test that replays its kept
// findings (tests/fuzz_regressions_test.cpp).
#pragma once

#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "files/path_text.h"
#include "flac/source_tags.h"
#include "flac/tag_transfer.h"

namespace tag_inputs {

// "fLaC" and a stream information block (44.1 kHz stereo, 16 bits) that is not the last one:
// the input's bytes follow as the further metadata blocks.
inline std::string FlacHead() {
  static const unsigned char kHead[] = {
      'f',  'L',  'a',  'C',  0x00, 0x00, 0x00, 0x22, 0x10, 0x00, 0x10, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x0A, 0xC4, 0x42, 0xF0, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00};
  static_assert(sizeof kHead == 4 + 4 + 34);
  return std::string(reinterpret_cast<const char*>(kHead), sizeof kHead);
}

// Silent MPEG-1 Layer III frames (128 kbps, 44.1 kHz): the MP3 the tag is written into.
inline std::string SilentMp3() {
  std::string frame(417, '\0');
  frame[0] = '\xFF';
  frame[1] = '\xFB';
  frame[2] = '\x90';
  std::string out;
  for (int i = 0; i < 8; ++i) out += frame;
  return out;
}

inline bool WriteFile(const std::string& path, const std::string& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

inline std::string ReadFile(const std::string& path) {
  std::string bytes;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return bytes;
  char buffer[65536];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, got);
  std::fclose(file);
  return bytes;
}

// The tag of FOLDER/in.flac (the head, then the bytes as its further metadata blocks) written
// into FOLDER/out.mp3 (in ID3v2.3 when the input's size is odd), both removed afterwards.
// False when the copy failed, the MP3's audio changed, or TagLib does not read the tag back
// with every picture.
inline bool TagTransferHolds(const std::string& folder, const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return true;
  const std::string source = folder + "/in.flac", target = folder + "/out.mp3";
  const std::string audio = SilentMp3();
  if (!WriteFile(source, FlacHead() + std::string(reinterpret_cast<const char*>(data), size)) ||
      !WriteFile(target, audio))
    return false;
  SourceTags tags;
  bool holds = true;
  if (ReadFlacTags(PathFromUtf8(source.c_str()), tags)) {
    TagOptions options;
    options.version = size % 2 == 1 ? Id3v2Version::k3 : Id3v2Version::k4;
    holds = WriteSourceTags(tags, PathFromUtf8(target.c_str()), options) == TagCopy::kCopied;
    const std::string written = ReadFile(target);
    // The audio is where the tag ends, byte for byte.
    size_t tagBytes = 0;
    if (written.compare(0, 3, "ID3") == 0 && written.size() >= 10) {
      for (int i = 6; i < 10; ++i) tagBytes = (tagBytes << 7) | (written[i] & 0x7F);
      tagBytes += 10;
    }
    holds = holds && written.compare(tagBytes, audio.size(), audio) == 0;
    {
      TagLib::MPEG::File file(target.c_str());
      holds = holds && file.isValid();
      const TagLib::ID3v2::Tag* tag = file.hasID3v2Tag() ? file.ID3v2Tag() : nullptr;
      const size_t pictures = tag ? tag->frameList("APIC").size() : 0;
      holds = holds && pictures == tags.pictures.size();
    }
  }
  unlink(source.c_str());
  unlink(target.c_str());
  return holds;
}

}  // namespace tag_inputs
