// FLAC files for tests, made with libFLAC's encoder, and the tags of a file read back through
// TagLib.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

struct FlacShape {
  int channels = 2;
  int sampleRate = 44100;
  int bitsPerSample = 16;  // 4 to 32
  int64_t frames = 44100;  // samples per channel
  // The sample of a channel at an index; empty: a 440 Hz tone at half of full scale, a
  // little different in each channel.
  std::function<int32_t(int channel, int64_t index)> sample = nullptr;
  // Vorbis comments as name and UTF-8 value ("TITLE", "Café").
  std::vector<std::pair<std::string, std::string>> comments = {};
  // False: the file has no comment block at all.
  bool commentBlock = true;
  // True: the stream in an Ogg container (Ogg FLAC).
  bool ogg = false;
};

// The bytes of a complete FLAC file; the stream information states the number of samples.
std::string FlacBytes(const FlacShape& shape);
// The bytes with the stream information's total sample count replaced (0: not stated).
std::string WithStatedTotal(std::string flac, uint64_t total);
// The samples FlacBytes encodes for shape, channel by channel interleaved per sample time.
int32_t ShapeSample(const FlacShape& shape, int channel, int64_t index);

// A 20-minute stereo FLAC file made once per build folder (later calls reuse it): long
// enough that a key or a signal reliably arrives while it is decoded.
std::string LongFlacPath();

// The seven basic fields of a file's tag as TagLib's generic interface shows them, texts in
// UTF-8; present is false when TagLib could not open the file.
struct BasicTagValues {
  bool present = false;
  std::string album = {}, artist = {}, comment = {}, genre = {}, title = {};
  unsigned track = 0, year = 0;

  bool operator==(const BasicTagValues&) const = default;
};
BasicTagValues ReadBasicTags(const std::string& path);
// For test failures: the values as one line.
void PrintTo(const BasicTagValues& values, std::ostream* out);
