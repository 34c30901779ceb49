// Test support for the analysis: MP3 files made by the engine library, tag blocks built byte by
// byte, and the analysis report of bytes as plain text.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/mp3_analysis.h"
#include "engine/engine_test_support.h"
#include "tests/temp_dir.h"
#include "tests/text_helpers.h"

namespace analysis_test {

struct Mp3Spec {
  uint32_t sampleRate = 44100;
  int32_t mode = BE_MP3_MODE_JSTEREO;
  uint32_t kbps = 128;
  bool vbr = false;  // VBR (new method, quality 2) between 32 and 320 kbps on a noisy signal
  bool crc = false;
  bool infoFrame = true;  // the engine's Info/Xing frame with the LAME tag
  uint32_t emphasis = 0;
  double seconds = 0.5;
};

// The bytes of an MP3 file encoded through the engine library.
inline std::string EncodeMp3(const Mp3Spec& spec) {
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
    c.dwBitrate = 32;
  }
  const int channels = spec.mode == BE_MP3_MODE_MONO ? 1 : 2;
  const std::vector<int16_t> samples =
      spec.vbr ? engine_test::SineAndNoise(spec.sampleRate, spec.seconds)
               : engine_test::Sine(channels, spec.sampleRate, spec.seconds);
  ScopedTempDir dir;
  const std::string path = dir.File("test.mp3");
  const auto info =
      spec.infoFrame ? engine_test::InfoCall::kWriteInfoTag : engine_test::InfoCall::kNone;
  EXPECT_EQ(engine_test::EncodeToFile(config, samples, path, info), BE_ERR_SUCCESSFUL);
  return ScopedTempDir::Read(path);
}

// The frames of an MP3 file that starts with one, by the engine tests' own walker.
inline std::vector<engine_test::Frame> FramesOf(const std::string& mp3) {
  return engine_test::Frames(mp3);
}

// Little-endian bytes of value.
inline std::string Le32(uint32_t value) {
  std::string out;
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
  return out;
}

// text cut or padded with pad to size bytes.
inline std::string Field(const std::string& text, size_t size, char pad = '\0') {
  std::string out = text.substr(0, size);
  out.resize(size, pad);
  return out;
}

struct Id3v1Fields {
  std::string title = {}, artist = {}, album = {}, year = {}, comment = {};
  uint8_t track = 0;
  uint8_t genre = 0;
};

inline std::string Id3v1Tag(const Id3v1Fields& f) {
  return "TAG" + Field(f.title, 30) + Field(f.artist, 30) + Field(f.album, 30) + Field(f.year, 4) +
         Field(f.comment, 28) + std::string(1, '\0') + std::string(1, static_cast<char>(f.track)) +
         std::string(1, static_cast<char>(f.genre));
}

// An ID3v2 header stating size bytes after it, followed by size bytes of frame data (zeros).
inline std::string Id3v2Tag(uint8_t major, uint8_t flags, uint32_t size) {
  std::string out = "ID3";
  out += static_cast<char>(major);
  out += '\0';
  out += static_cast<char>(flags);
  for (int shift = 21; shift >= 0; shift -= 7) out += static_cast<char>((size >> shift) & 0x7F);
  return out + std::string(size, '\0');
}

// An APE tag block (header or footer): "APETAGEX", version, size, items, flags, 8 reserved.
inline std::string ApeBlock(uint32_t version, uint32_t size, uint32_t items) {
  return "APETAGEX" + Le32(version) + Le32(size) + Le32(items) + Le32(0) + std::string(8, '\0');
}

// An APE tag with one item; with or without its header block in front.
inline std::string ApeTag(bool withHeader, uint32_t version = 2000) {
  const std::string item = Le32(5) + Le32(0) + "Title" + std::string(1, '\0') + "Hello";
  const uint32_t size = static_cast<uint32_t>(item.size()) + 32;  // items and footer
  return (withHeader ? ApeBlock(version, size, 1) : "") + item + ApeBlock(version, size, 1);
}

// A Lyrics3 v2 tag: "LYRICSBEGIN", content, the six-digit size of both, "LYRICS200".
inline std::string Lyrics3v2Tag(const std::string& content) {
  const std::string body = "LYRICSBEGIN" + content;
  char size[8];
  snprintf(size, sizeof size, "%06zu", body.size());
  return body + size + "LYRICS200";
}

inline std::string Lyrics3v1Tag(const std::string& lyrics) {
  return "LYRICSBEGIN" + lyrics + "LYRICSEND";
}

// A MusicMatch tag of the given version, with image data of imageBytes and the optional
// 256-byte header; metaBytes is the size of its meta-data block.
inline std::string MusicMatchTag(const std::string& version, uint32_t imageBytes, bool header,
                                 uint32_t metaBytes = 7868) {
  std::string out = header ? Field("18273645", 256, ' ') : "";
  const uint32_t imageOffset = 1000;  // only the difference of the two offsets counts
  out += std::string(imageBytes, 'i');
  out += Field("18273645", 256, ' ');  // version information
  out += std::string(metaBytes, 'm');
  // Data offsets: image extension, image binary, unused, version information, audio meta-data.
  out += Le32(imageOffset) + Le32(imageOffset + 4) + Le32(0) + Le32(imageOffset + imageBytes) +
         Le32(0);
  out += Field("Brava Software Inc.", 32, ' ') + Field(version, 4) + std::string(12, ' ');
  return out;
}

// The report analyzeBytes writes for bytes, as UTF-8 text (the File line shows name).
inline std::string Report(const std::string& bytes, bool* scanned = nullptr,
                          const char16_t* name = u"test.mp3") {
  MemoryStream sink;
  Mp3Analysis analysis;
  const bool result = analysis.analyzeBytes(String(name), bytes.data(),
                                            static_cast<int32_t>(bytes.size()), sink, 0);
  if (scanned != nullptr) *scanned = result;
  String utf8;
  ToCodePage(sink.buffer().TextW(), sink.buffer().CountW(), utf8, kCodePageUtf8, "?", false);
  return Bytes(utf8);
}

// The problem lines of a scan of bytes, as UTF-8 text.
inline std::string Problems(const Mp3Analysis& analysis) {
  String utf8;
  const String& text = analysis.problems.buffer();
  ToCodePage(text.TextW(), text.CountW(), utf8, kCodePageUtf8, "?", false);
  return Bytes(utf8);
}

// Scans bytes with analysis; returns scanBytes' result.
inline bool Scan(Mp3Analysis& analysis, const std::string& bytes) {
  return analysis.scanBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
}

// A text split into its "\r\n"-ended lines, for line-by-line comparisons.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start) + "<no line end>");
  return lines;
}

}  // namespace analysis_test
