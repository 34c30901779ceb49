/*
 * Makes MP3 test data along two paths: one encodes generated samples through the engine library
 * into a temporary file and returns its bytes, the other joins fixed-width fields, markers and
 * little-endian numbers into tag blocks. The frame walk then lists the frames in encoded bytes.
 * Both paths return plain strings, so a test can join tags and audio as it needs.
 */
#include "tests/mp3_writer.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/engine_test_support.h"
#include "tests/temp_dir.h"

namespace {

// text cut or padded with pad to size bytes.
std::string Field(const std::string& text, size_t size, char pad = '\0') {
  std::string out = text.substr(0, size);
  out.resize(size, pad);
  return out;
}

}  // namespace

std::string EncodeMp3(const Mp3Shape& spec) {
  BE_CONFIG config = engine_test::DefaultConfig(spec.sampleRate);
  auto& c = config.format.LHV1;
  c.nMode = spec.mode;
  c.dwBitrate = spec.kbps;
  c.dwMaxBitrate = spec.vbr ? 320 : spec.kbps;
  c.bCRC = spec.crc;
  c.bWriteVBRHeader = spec.infoFrame;
  c.dwEmphasis = spec.emphasis;
  if (spec.vbr) {
    c.bEnableVBR = 1;
    c.nVbrMethod = VBR_METHOD_NEW;
    c.nVBRQuality = 2;
    // Replaces the bitrate set above, so spec.kbps has no effect in VBR and 32 is the lower bound.
    c.dwBitrate = 32;
  }
  const int channels = spec.mode == BE_MP3_MODE_MONO ? 1 : 2;
  const std::vector<int16_t> samples =
      spec.vbr ? engine_test::SineAndNoise(spec.sampleRate, spec.seconds)
               : engine_test::Sine(channels, spec.sampleRate, spec.seconds);
  // Destroying dir removes the folder, so the file must be read back before this function ends.
  ScopedTempDir dir;
  const std::string path = dir.File("test.mp3");
  const auto info =
      spec.infoFrame ? engine_test::InfoCall::kWriteInfoTag : engine_test::InfoCall::kNone;
  // ASSERT cannot be used in a function that returns a value, so after a failure the file is still
  // read.
  EXPECT_EQ(engine_test::EncodeToFile(config, samples, path, info), BE_ERR_SUCCESSFUL);
  return ScopedTempDir::Read(path);
}

std::vector<Mp3Frame> FramesOf(const std::string& mp3) {
  std::vector<Mp3Frame> frames;
  for (const engine_test::Frame& frame : engine_test::Frames(mp3)) {
    frames.push_back(
        {frame.offset, frame.length, frame.bitRate, engine_test::IsInfoFrame(mp3, frame)});
  }
  return frames;
}

std::string Id3v1Tag(const Id3v1Fields& f) {
  return "TAG" + Field(f.title, 30) + Field(f.artist, 30) + Field(f.album, 30) + Field(f.year, 4) +
         Field(f.comment, 28) + std::string(1, '\0') + std::string(1, static_cast<char>(f.track)) +
         std::string(1, static_cast<char>(f.genre));
}

std::string Id3v2Tag(uint8_t major, uint8_t flags, uint32_t size) {
  std::string out = "ID3";
  out += static_cast<char>(major);
  out += '\0';
  out += static_cast<char>(flags);
  // Each byte takes seven bits, highest group first, with its top bit clear: 200 becomes 00 00 01
  // 48 in hex. Sizes must stay below 2^28 to fit.
  for (int shift = 21; shift >= 0; shift -= 7) out += static_cast<char>((size >> shift) & 0x7F);
  return out + std::string(size, '\0');
}

std::string ApeBlock(uint32_t version, uint32_t size, uint32_t items) {
  return "APETAGEX" + Le32(version) + Le32(size) + Le32(items) + Le32(0) + std::string(8, '\0');
}

std::string ApeTag(bool withHeader, uint32_t version) {
  const std::string item = Le32(5) + Le32(0) + "Title" + std::string(1, '\0') + "Hello";
  // The item is 4 + 4 + 5 + 1 + 5 = 19 bytes, so 51 is stated; a header in front is not counted.
  const uint32_t size = static_cast<uint32_t>(item.size()) + 32;  // items and footer
  return (withHeader ? ApeBlock(version, size, 1) : "") + item + ApeBlock(version, size, 1);
}

std::string Lyrics3v1Tag(const std::string& lyrics) {
  return "LYRICSBEGIN" + lyrics + "LYRICSEND";
}

std::string Lyrics3v2Tag(const std::string& content) {
  const std::string body = "LYRICSBEGIN" + content;
  char size[8];
  // Neither these digits nor the end marker are counted: 20 bytes of content give "000031".
  snprintf(size, sizeof size, "%06zu", body.size());
  return body + size + "LYRICS200";
}

std::string MusicMatchTag(const std::string& version, uint32_t imageBytes, bool header,
                          uint32_t metaBytes) {
  std::string out = header ? Field("18273645", 256, ' ') : "";
  const uint32_t imageOffset = 1000;  // only the difference of the two offsets counts
  // imageBytes includes the 4-byte image extension: with 100, the offsets below are 1000, 1004 and
  // 1100.
  out += std::string(imageBytes, 'i');
  out += Field("18273645", 256, ' ');  // version information
  out += std::string(metaBytes, 'm');
  // Data offsets: image extension, image binary, unused, version information, audio meta-data.
  out += Le32(imageOffset) + Le32(imageOffset + 4) + Le32(0) + Le32(imageOffset + imageBytes) +
         Le32(0);
  out += Field("Brava Software Inc.", 32, ' ') + Field(version, 4) + std::string(12, ' ');
  return out;
}
