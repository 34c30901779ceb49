// Small MP3 files for tests: frames encoded by the engine library, and the tag blocks MP3 files
// carry, built byte by byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/wav_writer.h"  // Le16, Le32

// Channel modes of Mp3Shape (the engine's own codes).
constexpr int32_t kStereoMode = 0;
constexpr int32_t kJointStereoMode = 1;
constexpr int32_t kMonoMode = 3;

struct Mp3Shape {
  uint32_t sampleRate = 44100;
  int32_t mode = kJointStereoMode;
  uint32_t kbps = 128;
  bool vbr = false;  // VBR (new method, quality 2) between 32 and 320 kbps on a noisy signal
  bool crc = false;
  bool infoFrame = true;  // the engine's Info/Xing frame with the LAME tag
  uint32_t emphasis = 0;
  double seconds = 0.5;
};

// The bytes of an MP3 file encoded through the engine library (a tone, or tone and noise).
std::string EncodeMp3(const Mp3Shape& spec);

// One frame of an MP3 file, found by the engine tests' own frame walker.
struct Mp3Frame {
  size_t offset = 0;
  size_t length = 0;
  int bitRate = 0;    // kbps
  bool info = false;  // holds a Xing or Info header
};

// The frames of an MP3 file that starts with one, up to the first gap.
std::vector<Mp3Frame> FramesOf(const std::string& mp3);

struct Id3v1Fields {
  std::string title = {}, artist = {}, album = {}, year = {}, comment = {};
  uint8_t track = 0;
  uint8_t genre = 0;
};
// A 128-byte ID3v1.1 tag; each text is cut or padded with NULs to its field.
std::string Id3v1Tag(const Id3v1Fields& fields);
// An ID3v2 header stating size bytes after it, followed by size zero bytes.
std::string Id3v2Tag(uint8_t major, uint8_t flags, uint32_t size);
// An APE tag header or footer block: "APETAGEX", version, size, items, flags, 8 reserved bytes.
std::string ApeBlock(uint32_t version, uint32_t size, uint32_t items);
// An APE tag with one item, with or without its header block in front.
std::string ApeTag(bool withHeader, uint32_t version = 2000);
// "LYRICSBEGIN", lyrics, "LYRICSEND".
std::string Lyrics3v1Tag(const std::string& lyrics);
// "LYRICSBEGIN", content, the six-digit size of both, "LYRICS200".
std::string Lyrics3v2Tag(const std::string& content);
// A MusicMatch tag of version (4 characters) with imageBytes of image data, the optional
// 256-byte header, and a meta-data block of metaBytes.
std::string MusicMatchTag(const std::string& version, uint32_t imageBytes, bool header,
                          uint32_t metaBytes = 7868);
