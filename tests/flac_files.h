// FLAC files for tests, made with libFLAC's encoder, and the tags of a file read back through
// TagLib.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// A picture block of a FLAC file.
struct FlacPicture {
  int type = 3;  // 3: front cover, 4: back cover
  std::string mimeType = "image/png";
  std::string description = {};  // UTF-8
  std::string data = {};
};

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
  // Picture blocks, in this order after the comment block.
  std::vector<FlacPicture> pictures = {};
  // False: the file has no comment block at all.
  bool commentBlock = true;
  // True: the stream in an Ogg container (Ogg FLAC).
  bool ogg = false;
};

// A collector's FLAC comments: every kind of field (several values of one field, track and disc
// totals, a full date, ReplayGain and MusicBrainz fields, one of our own), in a made-up order.
const std::vector<std::pair<std::string, std::string>>& LibraryComments();
// The same fields as TagLib's property interface reads them from the MP3 made from them.
const std::map<std::string, std::vector<std::string>>& LibraryFieldsInMp3();
// Two pictures: a front cover without description and a back cover with one.
const std::vector<FlacPicture>& LibraryPictures();

// The bytes of a complete FLAC file; the stream information states the number of samples.
std::string FlacBytes(const FlacShape& shape);
// The bytes with the stream information's total sample count replaced (0: not stated).
std::string WithStatedTotal(std::string flac, uint64_t total);
// The samples FlacBytes encodes for shape, channel by channel interleaved per sample time.
int32_t ShapeSample(const FlacShape& shape, int channel, int64_t index);

// A 20-minute stereo FLAC file made once per build folder (later calls reuse it): long
// enough that a key or a signal reliably arrives while it is decoded.
std::string LongFlacPath();

// A FLAC file taken apart: its metadata blocks (type and body, in order) and the audio frames.
struct FlacBlock {
  int type = 0;
  std::string body = {};
};
struct FlacParts {
  std::vector<FlacBlock> blocks;
  std::string audio;
};
FlacParts SplitFlac(const std::string& flac);
// The file again, the last block marked last.
std::string JoinFlac(const FlacParts& parts);
// The body of a PICTURE block, as METADATA_BLOCK_PICTURE comments carry it (before base64).
std::string PictureBody(const FlacPicture& picture);
std::string Base64(const std::string& bytes);

// The frames of an MP3 file's ID3v2 tag in the tag's order, as "ID:DESCRIPTION=TEXT" for user
// text, comment and lyrics frames and "ID=TEXT" for the others (several strings joined by
// "|"; a picture's text is its MIME type, a unique file identifier's its owner).
std::vector<std::string> Id3v2Frames(const std::string& path);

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
// An attached picture of an MP3 file's ID3v2 tag.
struct Id3v2Picture {
  int type = 0;
  std::string mimeType = {}, description = {}, data = {};

  bool operator==(const Id3v2Picture&) const = default;
};
// What the ID3v2 tag of an MP3 file holds as TagLib reads it (a 2.3 tag's frames are shown as
// TagLib upgrades them on reading); version 0 when the file has none.
struct Id3v2Contents {
  int version = 0;
  std::map<std::string, std::vector<std::string>> fields = {};  // TagLib's property map
  std::vector<Id3v2Picture> pictures = {};
  std::vector<std::string> frameIds = {};  // in the tag's order
  // The value of the source record's user text frame ("KORVEN source"), which fields leave
  // out; empty when there is none.
  std::string record = {};
};
Id3v2Contents ReadId3v2(const std::string& path);
// The attached pictures that FLAC picture blocks should become.
std::vector<Id3v2Picture> Id3v2Pictures(const std::vector<FlacPicture>& pictures);
// The title, artist and year of the file's ID3v1 tag; all empty when it has none.
std::vector<std::string> ReadId3v1(const std::string& path);
