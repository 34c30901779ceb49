/*
 * Builds FLAC files in memory or on disk for tests, edits them at byte level, and reads tags back
 * through TagLib. FlacBytes and LongFlacPath both get an encoder from NewEncoder, initialise it
 * for their own destination and then run Encode, which pulls the samples from ShapeSample. The
 * memory route goes through callbacks that share one MemoryOutput. SplitFlac, JoinFlac and
 * WithStatedTotal work on finished native FLAC bytes without libFLAC. The readers at the end turn
 * TagLib's objects into plain UTF-8 strings that tests can compare.
 */
#include "tests/flac_files.h"

#include <FLAC/metadata.h>
#include <FLAC/stream_encoder.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#include <taglib/commentsframe.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tpropertymap.h>
#include <taglib/uniquefileidentifierframe.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// An encoder's output kept in memory, with the seeking the encoder needs to complete the
// stream information at the end.
struct MemoryOutput {
  std::string bytes;
  // Where the next write lands. It falls behind the end of bytes once the encoder seeks back.
  size_t position = 0;
};

FLAC__StreamEncoderWriteStatus WriteOut(const FLAC__StreamEncoder*, const FLAC__byte buffer[],
                                        size_t bytes, uint32_t, uint32_t, void* client) {
  auto* out = static_cast<MemoryOutput*>(client);
  // Grows only when the write passes the end, so a rewrite after a seek replaces bytes in place:
  // 34 bytes at position 8 of a 5000-byte file leave its size at 5000.
  if (out->position + bytes > out->bytes.size()) out->bytes.resize(out->position + bytes);
  std::memcpy(&out->bytes[out->position], buffer, bytes);
  out->position += bytes;
  return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

FLAC__StreamEncoderSeekStatus SeekOut(const FLAC__StreamEncoder*, FLAC__uint64 offset,
                                      void* client) {
  static_cast<MemoryOutput*>(client)->position = offset;
  return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
}

FLAC__StreamEncoderTellStatus TellOut(const FLAC__StreamEncoder*, FLAC__uint64* offset,
                                      void* client) {
  *offset = static_cast<MemoryOutput*>(client)->position;
  return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
}

// The file without its metadata blocks of type type (the last-block flag moved as needed).
std::string WithoutBlocks(const std::string& flac, int type) {
  // Keeps the "fLaC" marker, so the input must be native FLAC and not an Ogg stream.
  std::string out = flac.substr(0, 4);
  std::vector<std::string> blocks;
  size_t at = 4;
  for (bool last = false; !last && at + 4 <= flac.size();) {
    auto header = reinterpret_cast<const unsigned char*>(flac.data() + at);
    last = (header[0] & 0x80) != 0;
    // The length is 24 bits, high byte first, and leaves out the 4-byte header: 00 01 02 means
    // 258, so the next block starts 262 bytes on.
    size_t length = (size_t{header[1]} << 16) | (size_t{header[2]} << 8) | header[3];
    if ((header[0] & 0x7F) != type) blocks.push_back(flac.substr(at, 4 + length));
    at += 4 + length;
  }
  for (size_t i = 0; i < blocks.size(); ++i) {
    // The block that was last may have been dropped, so the flag is cleared everywhere and set
    // again on the final block kept. A comment block (type 4) at the end gets 0x84.
    blocks[i][0] = static_cast<char>((blocks[i][0] & 0x7F) | (i + 1 == blocks.size() ? 0x80 : 0));
    out += blocks[i];
  }
  return out + flac.substr(at);
}

// Encodes shape through encoder set up by the caller; false on any refusal.
bool Encode(FLAC__StreamEncoder* encoder, const FlacShape& shape) {
  // Counted in samples per channel, so the buffer holds kChunk times the channels. 44100 frames
  // make ten full chunks and a last one of 3140.
  constexpr int64_t kChunk = 4096;
  std::vector<FLAC__int32> buffer(static_cast<size_t>(kChunk * shape.channels));
  for (int64_t first = 0; first < shape.frames; first += kChunk) {
    int64_t count = std::min(kChunk, shape.frames - first);
    for (int64_t i = 0; i < count; ++i)
      for (int c = 0; c < shape.channels; ++c)
        buffer[i * shape.channels + c] = ShapeSample(shape, c, first + i);
    if (!FLAC__stream_encoder_process_interleaved(encoder, buffer.data(),
                                                  static_cast<uint32_t>(count)))
      return false;
  }
  // Finishing flushes the last partial block and, where the output can seek, goes back to complete
  // the stream information. The output is not a whole file before this returns.
  return FLAC__stream_encoder_finish(encoder);
}

// The metadata blocks an encoder writes, owned until the encoder is done with them.
struct Metadata {
  // Raw pointers that the destructor deletes, so pass this struct by reference: a copy would
  // delete each block twice.
  std::vector<FLAC__StreamMetadata*> blocks;
  ~Metadata() {
    for (FLAC__StreamMetadata* block : blocks) FLAC__metadata_object_delete(block);
  }
};

// Returns a block the caller must delete; NewEncoder hands it to Metadata. The strings are copied
// first because libFLAC's setters take non-const pointers, and the setters copy again, so the
// locals may end with this function.
FLAC__StreamMetadata* PictureBlock(const FlacPicture& picture) {
  FLAC__StreamMetadata* block = FLAC__metadata_object_new(FLAC__METADATA_TYPE_PICTURE);
  block->data.picture.type = static_cast<FLAC__StreamMetadata_Picture_Type>(picture.type);
  std::string mimeType = picture.mimeType;
  std::string description = picture.description;
  std::string data = picture.data;
  FLAC__metadata_object_picture_set_mime_type(block, mimeType.data(), /*copy=*/true);
  FLAC__metadata_object_picture_set_description(
      block, reinterpret_cast<FLAC__byte*>(description.data()), /*copy=*/true);
  FLAC__metadata_object_picture_set_data(block, reinterpret_cast<FLAC__byte*>(data.data()),
                                         static_cast<FLAC__uint32>(data.size()), /*copy=*/true);
  return block;
}

// Returns an encoder that is configured but not initialised, since libFLAC accepts these settings
// only before the init call. The caller initialises and deletes it, and must keep metadata alive
// until the encoder has finished.
FLAC__StreamEncoder* NewEncoder(const FlacShape& shape, Metadata& metadata) {
  FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
  FLAC__stream_encoder_set_channels(encoder, shape.channels);
  FLAC__stream_encoder_set_sample_rate(encoder, shape.sampleRate);
  FLAC__stream_encoder_set_bits_per_sample(encoder, shape.bitsPerSample);
  // Lets shapes outside FLAC's streamable subset, such as unusual bit depths, pass the init call.
  FLAC__stream_encoder_set_streamable_subset(encoder, false);
  FLAC__stream_encoder_set_compression_level(encoder, 0);
  // Goes into the stream information at the start. It matters most for Ogg output, where there is
  // no seek callback to correct the header afterwards.
  FLAC__stream_encoder_set_total_samples_estimate(encoder, shape.frames);
  // Added even when shape.commentBlock is false, because libFLAC writes a comment block of its own
  // if it gets none. FlacBytes cuts the block out afterwards.
  FLAC__StreamMetadata* comments = FLAC__metadata_object_new(FLAC__METADATA_TYPE_VORBIS_COMMENT);
  metadata.blocks.push_back(comments);
  for (const auto& [name, value] : shape.comments) {
    FLAC__StreamMetadata_VorbisComment_Entry entry;
    FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair(&entry, name.c_str(),
                                                                   value.c_str());
    // Without a copy the block takes over the entry's memory, so it must not be freed here.
    FLAC__metadata_object_vorbiscomment_append_comment(comments, entry, /*copy=*/false);
  }
  for (const FlacPicture& picture : shape.pictures)
    metadata.blocks.push_back(PictureBlock(picture));
  // Comes after the last push_back, as a growing vector may move the array whose address is passed
  // here.
  FLAC__stream_encoder_set_metadata(encoder, metadata.blocks.data(),
                                    static_cast<uint32_t>(metadata.blocks.size()));
  return encoder;
}

}  // namespace

const std::vector<std::pair<std::string, std::string>>& LibraryComments() {
  static const std::vector<std::pair<std::string, std::string>> comments = {
      {"TITLE", "Café ☕ l'été"},
      {"ARTIST", "First Artist"},
      {"ARTIST", "Second Artist"},
      {"ALBUM", "The Album"},
      {"ALBUMARTIST", "Various Artists"},
      {"TRACKNUMBER", "3"},
      {"TRACKTOTAL", "12"},
      {"DISCNUMBER", "1"},
      {"DISCTOTAL", "2"},
      {"DATE", "1987-07-21"},
      {"GENRE", "Jazz"},
      {"GENRE", "Fusion"},
      {"COMPOSER", "Écrivain Ω"},
      {"COMMENT", "A comment"},
      {"REPLAYGAIN_TRACK_GAIN", "-6.50 dB"},
      {"REPLAYGAIN_TRACK_PEAK", "0.988525"},
      {"REPLAYGAIN_ALBUM_GAIN", "-7.10 dB"},
      {"REPLAYGAIN_ALBUM_PEAK", "0.999969"},
      {"REPLAYGAIN_REFERENCE_LOUDNESS", "89.0 dB"},
      {"MUSICBRAINZ_ALBUMID", "a8e9c3a4-0000-4000-8000-000000000001"},
      {"MUSICBRAINZ_ARTISTID", "a8e9c3a4-0000-4000-8000-000000000002"},
      {"MUSICBRAINZ_TRACKID", "a8e9c3a4-0000-4000-8000-000000000003"},
      {"ISRC", "USRC17607839"},
      {"LABEL", "The Label"},
      {"BPM", "120"},
      {"MOOD", "Calm"},
      {"ALBUMSORT", "Album, The"},
      {"MYFIELD", "free text"},
  };
  return comments;
}

// Derived from LibraryComments, so a new plain field appears here by itself. The joined numbers
// are written out by hand: a changed track or disc value there needs the same change here.
const std::map<std::string, std::vector<std::string>>& LibraryFieldsInMp3() {
  static const std::map<std::string, std::vector<std::string>> fields = [] {
    std::map<std::string, std::vector<std::string>> map;
    // Repeated names collect in one list in their order, so ARTIST holds "First Artist" and then
    // "Second Artist".
    for (const auto& [name, value] : LibraryComments()) map[name].push_back(value);
    // Totals join their numbers.
    map["TRACKNUMBER"] = {"3/12"};
    map["DISCNUMBER"] = {"1/2"};
    map.erase("TRACKTOTAL");
    map.erase("DISCTOTAL");
    return map;
  }();
  return fields;
}

// The second picture holds 70,004 bytes, more than 16 bits can count, so its block length needs
// all three length bytes.
const std::vector<FlacPicture>& LibraryPictures() {
  static const std::vector<FlacPicture> pictures = {
      {.type = 3,
       .mimeType = "image/png",
       .description = "",
       .data = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(3000, 'f')},
      {.type = 4,
       .mimeType = "image/jpeg",
       .description = "Rückseite ✓",
       .data = "\xFF\xD8\xFF\xE0" + std::string(70000, 'b')},
  };
  return pictures;
}

int32_t ShapeSample(const FlacShape& shape, int channel, int64_t index) {
  if (shape.sample) return shape.sample(channel, index);
  // Channel 0 gets 440 Hz and channel 1 gets 444.4 Hz, so swapped or merged channels show up in a
  // comparison.
  double level = std::sin(2 * M_PI * 440.0 * (1 + 0.01 * channel) * index / shape.sampleRate);
  // The largest positive sample: 32767 at 16 bits, which gives peaks of 16384 after halving and
  // rounding. Computing in double also covers 32 bits, where shifting an int would overflow.
  double full = std::ldexp(1.0, shape.bitsPerSample - 1) - 1;
  return static_cast<int32_t>(std::lround(level * 0.5 * full));
}

// The metadata is declared before the encoder is made and released on return, after the encoder is
// deleted, so the blocks outlive their user.
std::string FlacBytes(const FlacShape& shape) {
  Metadata metadata;
  FLAC__StreamEncoder* encoder = NewEncoder(shape, metadata);
  MemoryOutput out;
  // The Ogg call gets no read, seek or tell callback, so that stream is written strictly forward.
  // The native call gets seek and tell, which let the encoder return to the stream information.
  FLAC__StreamEncoderInitStatus status =
      shape.ogg
          ? FLAC__stream_encoder_init_ogg_stream(encoder, nullptr, WriteOut, nullptr, nullptr,
                                                 nullptr, &out)
          : FLAC__stream_encoder_init_stream(encoder, WriteOut, SeekOut, TellOut, nullptr, &out);
  bool ok = status == FLAC__STREAM_ENCODER_INIT_STATUS_OK && Encode(encoder, shape);
  FLAC__stream_encoder_delete(encoder);
  // A shape the encoder refuses ends the whole test program, so no test goes on with a partial
  // file.
  if (!ok) std::abort();
  return shape.commentBlock ? out.bytes
                            : WithoutBlocks(out.bytes, FLAC__METADATA_TYPE_VORBIS_COMMENT);
}

std::string WithStatedTotal(std::string flac, uint64_t total) {
  // "fLaC", the block header, then 10 bytes of block and frame sizes and 20 + 3 + 5 bits of
  // rate, channels and depth: the 36-bit total starts in the low half of byte 21.
  constexpr size_t kAt = 4 + 4 + 13;
  // The high half of this byte holds the last bits of the sample depth and must survive. A total
  // of 44100 (0xAC44) clears the low half and writes 00 00 AC 44 after it; bits above the 36th are
  // dropped.
  flac[kAt] = static_cast<char>((flac[kAt] & 0xF0) | ((total >> 32) & 0x0F));
  for (int i = 0; i < 4; ++i) flac[kAt + 1 + i] = static_cast<char>(total >> (24 - 8 * i));
  return flac;
}

std::string LongFlacPath() {
  namespace fs = std::filesystem;
  fs::path folder = fs::path(KORVEN_BIN_DIR).parent_path() / "test-data";
  fs::path path = folder / "long-20min.flac";
  // An existing file is taken as it is, so after a change to the shape below the old file must be
  // deleted by hand.
  if (fs::exists(path)) return path.string();
  fs::create_directories(folder);
  // A quiet tone of exact period compresses well and is quick to make.
  FlacShape shape;
  shape.frames = 44100LL * 60 * 20;
  // A period of 100 samples is 441 Hz at 44100 samples per second, and the table saves a sine per
  // sample over 52,920,000 frames.
  std::vector<int32_t> period(100);
  for (int i = 0; i < 100; ++i)
    period[i] = static_cast<int32_t>(std::lround(3000 * std::sin(2 * M_PI * i / 100)));
  // Holds period by reference, which works because the encoding ends before this function returns.
  shape.sample = [&period](int channel, int64_t index) {
    // Channel 1 runs 25 samples ahead, a quarter of the period, so the two channels differ.
    return period[(index + 25 * channel) % 100];
  };
  Metadata metadata;
  FLAC__StreamEncoder* encoder = NewEncoder(shape, metadata);
  // Made under a name of its own and renamed, so tests running at once never see half a file.
  std::string temporary = (folder / ("long-" + std::to_string(getpid()) + ".tmp")).string();
  bool ok = FLAC__stream_encoder_init_file(encoder, temporary.c_str(), nullptr, nullptr) ==
                FLAC__STREAM_ENCODER_INIT_STATUS_OK &&
            Encode(encoder, shape);
  FLAC__stream_encoder_delete(encoder);
  if (!ok) std::abort();
  // Source and target share a folder, so the rename replaces the name in one step. If two
  // processes both made the file, the later rename wins with the same audio.
  fs::rename(temporary, path);
  return path.string();
}

BasicTagValues ReadBasicTags(const std::string& path) {
  BasicTagValues values;
  TagLib::FileRef file(path.c_str());
  if (file.isNull()) return values;
  values.present = true;
  if (TagLib::Tag* tag = file.tag()) {
    // The true argument asks TagLib for UTF-8; without it, characters beyond Latin-1 would be
    // lost.
    values.album = tag->album().to8Bit(true);
    values.artist = tag->artist().to8Bit(true);
    values.comment = tag->comment().to8Bit(true);
    values.genre = tag->genre().to8Bit(true);
    values.title = tag->title().to8Bit(true);
    values.track = tag->track();
    values.year = tag->year();
  }
  return values;
}

// Googletest finds this overload by argument-dependent lookup and uses it in place of a byte dump.
void PrintTo(const BasicTagValues& v, std::ostream* out) {
  *out << (v.present ? "" : "(no file) ") << "album \"" << v.album << "\", artist \"" << v.artist
       << "\", comment \"" << v.comment << "\", genre \"" << v.genre << "\", title \"" << v.title
       << "\", track " << v.track << ", year " << v.year;
}

// Reads the tag twice: the property map gives the text fields by name, and the frame list gives
// what the map cannot show, the frame order and the pictures. The tag belongs to file, so
// everything is copied out before returning.
Id3v2Contents ReadId3v2(const std::string& path) {
  Id3v2Contents contents;
  TagLib::MPEG::File file(path.c_str());
  // TagLib may hand out an empty tag object for a file without one, so hasID3v2Tag decides whether
  // a tag is really there.
  TagLib::ID3v2::Tag* tag = file.isValid() && file.hasID3v2Tag() ? file.ID3v2Tag() : nullptr;
  if (tag == nullptr) return contents;
  contents.version = static_cast<int>(tag->header()->majorVersion());
  for (const auto& [key, values] : tag->properties()) {
    // TagLib upper-cases the keys of its property map, hence the capitals for the "KORVEN source"
    // frame.
    if (key == "KORVEN SOURCE") {
      if (!values.isEmpty()) contents.record = values.front().to8Bit(true);
      continue;
    }
    std::vector<std::string>& field = contents.fields[key.to8Bit(true)];
    for (const TagLib::String& value : values) field.push_back(value.to8Bit(true));
  }
  for (const TagLib::ID3v2::Frame* frame : tag->frameList()) {
    contents.frameIds.emplace_back(frame->frameID().data(), frame->frameID().size());
    if (auto* picture = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame*>(frame)) {
      contents.pictures.push_back(
          {static_cast<int>(picture->type()), picture->mimeType().to8Bit(true),
           picture->description().to8Bit(true),
           std::string(picture->picture().data(), picture->picture().size())});
    }
  }
  return contents;
}

std::vector<Id3v2Picture> Id3v2Pictures(const std::vector<FlacPicture>& pictures) {
  std::vector<Id3v2Picture> out;
  for (const FlacPicture& p : pictures) out.push_back({p.type, p.mimeType, p.description, p.data});
  return out;
}

std::vector<std::string> ReadId3v1(const std::string& path) {
  TagLib::MPEG::File file(path.c_str());
  // Still three strings, so callers can index the result. A tag without a year gives "0" as the
  // third, which tells it apart from no tag at all.
  if (!file.isValid() || !file.hasID3v1Tag()) return {"", "", ""};
  TagLib::ID3v1::Tag* tag = file.ID3v1Tag();
  return {tag->title().to8Bit(true), tag->artist().to8Bit(true), std::to_string(tag->year())};
}

// Walks the blocks as WithoutBlocks does, but strips the headers: the type comes without the
// last-block flag and the length is implied by the body. Tests can thus edit, drop or reorder
// blocks and let JoinFlac rebuild both.
FlacParts SplitFlac(const std::string& flac) {
  FlacParts parts;
  size_t at = 4;
  for (bool last = false; !last && at + 4 <= flac.size();) {
    auto header = reinterpret_cast<const unsigned char*>(flac.data() + at);
    last = (header[0] & 0x80) != 0;
    size_t length = (size_t{header[1]} << 16) | (size_t{header[2]} << 8) | header[3];
    parts.blocks.push_back({header[0] & 0x7F, flac.substr(at + 4, length)});
    at += 4 + length;
  }
  parts.audio = flac.substr(at);
  return parts;
}

std::string JoinFlac(const FlacParts& parts) {
  std::string out = "fLaC";
  for (size_t i = 0; i < parts.blocks.size(); ++i) {
    const FlacBlock& block = parts.blocks[i];
    size_t length = block.body.size();
    out += static_cast<char>(block.type | (i + 1 == parts.blocks.size() ? 0x80 : 0));
    // Each cast keeps the low 8 bits, so a body of 70,004 bytes is written as 01 11 74. Bodies
    // must stay below 16 MiB, the limit of the 24-bit field.
    out += static_cast<char>(length >> 16);
    out += static_cast<char>(length >> 8);
    out += static_cast<char>(length);
    out += block.body;
  }
  return out + parts.audio;
}

namespace {
void PutBigEndian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift);
}
}  // namespace

std::string PictureBody(const FlacPicture& picture) {
  std::string body;
  PutBigEndian(body, static_cast<uint32_t>(picture.type));
  PutBigEndian(body, static_cast<uint32_t>(picture.mimeType.size()));
  body += picture.mimeType;
  PutBigEndian(body, static_cast<uint32_t>(picture.description.size()));
  body += picture.description;
  // Width, height, colour depth and number of colours, which FlacPicture does not carry. They must
  // still be present, or a reader would take the data length from the wrong place.
  for (int i = 0; i < 4; ++i) PutBigEndian(body, 0);
  PutBigEndian(body, static_cast<uint32_t>(picture.data.size()));
  return body + picture.data;
}

// Turns each 3 bytes into 4 digits, with "=" for digits that have no input byte. "Ca" makes the
// group 0x436100, whose digits 16, 54 and 4 give "Q2E=". Empty input gives an empty string.
std::string Base64(const std::string& bytes) {
  static const char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // Going through unsigned char keeps bytes from 0x80 up from being sign-extended over the rest
    // of the group.
    uint32_t group = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
    out += kDigits[(group >> 18) & 63];
    out += kDigits[(group >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(group >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
  }
  return out;
}

std::vector<std::string> Id3v2Frames(const std::string& path) {
  std::vector<std::string> frames;
  TagLib::MPEG::File file(path.c_str());
  TagLib::ID3v2::Tag* tag = file.isValid() && file.hasID3v2Tag() ? file.ID3v2Tag() : nullptr;
  if (tag == nullptr) return frames;
  for (const TagLib::ID3v2::Frame* frame : tag->frameList()) {
    std::string id(frame->frameID().data(), frame->frameID().size());
    std::string text;
    // Must be tested before the plain text frame, its base class in TagLib, or user text frames
    // would take that branch and lose their description.
    if (auto* user = dynamic_cast<const TagLib::ID3v2::UserTextIdentificationFrame*>(frame)) {
      id.append(":").append(user->description().to8Bit(true));
      TagLib::StringList values = user->fieldList();
      // TagLib lists the description as the first string of a user text frame; it is already in
      // id, so only the values stay.
      if (!values.isEmpty()) values.erase(values.begin());
      text = values.toString("|").to8Bit(true);
    } else if (auto* textFrame =
                   dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame*>(frame)) {
      text = textFrame->fieldList().toString("|").to8Bit(true);
    } else if (auto* comment = dynamic_cast<const TagLib::ID3v2::CommentsFrame*>(frame)) {
      id.append(":").append(comment->description().to8Bit(true));
      text = comment->text().to8Bit(true);
    } else if (auto* lyrics =
                   dynamic_cast<const TagLib::ID3v2::UnsynchronizedLyricsFrame*>(frame)) {
      id.append(":").append(lyrics->description().to8Bit(true));
      text = lyrics->text().to8Bit(true);
    } else if (auto* picture = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame*>(frame)) {
      text = picture->mimeType().to8Bit(true);
    } else if (auto* ufid =
                   dynamic_cast<const TagLib::ID3v2::UniqueFileIdentifierFrame*>(frame)) {
      text = ufid->owner().to8Bit(true);
    }
    // A frame of a kind not handled above still gets an entry, with nothing after the "=", so the
    // list shows every frame in the tag.
    id.append("=").append(text);
    frames.push_back(id);
  }
  return frames;
}
