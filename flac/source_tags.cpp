/*
 * Gathers the text fields, pictures and raw ID3v2 tag of a FLAC or WAV file into one SourceTags.
 * The FLAC path walks the metadata blocks with libFLAC's simple iterator and turns to its stream
 * decoder when no iterator opens; both hand their blocks to AddBlock. COVERART values wait in a
 * list until the last block is read, because the comment giving their MIME type may come after
 * them. The WAV path walks the RIFF chunks and hands LIST and id3 bodies to their own parsers.
 * Field values and picture descriptions pass through TagTextUtf8, and a damaged block or picture
 * costs a note, not the whole read.
 */
#include "flac/source_tags.h"

#include <FLAC/metadata.h>
#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/byte_order.h"
#include "files/file_ops.h"
#include "files/path_text.h"
#include "platform/file.h"
#include "platform/text_conv.h"
#include "platform/utf8.h"

namespace {

constexpr int32_t kCodePage1252 = 1252;

// A code point takes at most four bytes in UTF-8; the encoder's result is how many of them to
// append.
void AppendUtf8(std::string& out, char32_t codePoint) {
  char bytes[4];
  out.append(bytes, static_cast<size_t>(platform::EncodeUtf8(codePoint, bytes)));
}

// Changes a to z only, whatever the locale, so bytes of 0x80 and above in a name stay intact.
// Vorbis comment names ignore case, and AddComment compares them with upper-case literals.
std::string UpperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// The value of a base64 digit; -1 for any other character.
int Base64Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  // Digits 62 and 63 are taken in both the standard and the URL-safe alphabet.
  if (c == '+' || c == '-') return 62;
  if (c == '/' || c == '_') return 63;
  return -1;
}

// Base64 text as bytes: white space and the padding are passed over; false on any other
// character that is not a digit.
bool DecodeBase64(const std::string& text, std::string& bytes) {
  bytes.clear();
  bytes.reserve(text.size() / 4 * 3);
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    if (c == '=' || c == ' ' || c == '\r' || c == '\n' || c == '\t') continue;
    int digit = Base64Digit(c);
    if (digit < 0) return false;
    // Older bits run off the top of the 32-bit value, which does no harm: count never passes 12,
    // so only the low 12 bits are ever used. "TW" gives 19 * 64 + 22 = 1238 with count 12; 1238 >>
    // 4 is 77, "M", and 4 bits wait for the next digit.
    bits = (bits << 6) | static_cast<uint32_t>(digit);
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes.push_back(static_cast<char>((bits >> count) & 0xFF));
    }
  }
  // Bits left over that fill no byte are dropped. Empty text succeeds with no bytes, so callers
  // must check for that themselves: ParsePictureBody fails on an empty body and AddCoverArt tests
  // for it.
  return true;
}

// A FLAC picture type, 0 to 20; any other becomes 0 ("other").
int PictureType(uint32_t type) {
  return type <= 20 ? static_cast<int>(type) : 0;
}

void AddComment(SourceTags& tags, const char* entry, size_t length, std::string& coverArtMime,
                std::vector<std::string>& coverArt) {
  // The entry is searched by length, not up to a NUL. The first "=" splits it, so a value may hold
  // more of them.
  const char* equals = static_cast<const char*>(std::memchr(entry, '=', length));
  if (equals == nullptr || equals == entry) return;
  std::string name = UpperAscii(std::string(entry, static_cast<size_t>(equals - entry)));
  // For "TITLE=Abc" the length is 9 and the "=" is at 5, so the value has 9 - 6 = 3 bytes.
  std::string value = TagTextUtf8(equals + 1, length - static_cast<size_t>(equals + 1 - entry));
  if (name == "METADATA_BLOCK_PICTURE") {
    std::string body;
    SourcePicture picture;
    if (DecodeBase64(value, body) && ParsePictureBody(body, picture)) {
      tags.pictures.push_back(std::move(picture));
    } else {
      tags.notes.push_back("Left out a METADATA_BLOCK_PICTURE comment: it is no picture block.");
    }
  } else if (name == "COVERART") {
    coverArt.push_back(std::move(value));
  } else if (name == "COVERARTMIME") {
    // The last COVERARTMIME wins and applies to every COVERART picture of the file.
    coverArtMime = value;
  } else {
    tags.fields.emplace_back(std::move(name), std::move(value));
  }
}

// Call it once, after all blocks are read. A COVERART comment carries no picture type, so these
// pictures keep SourcePicture's default of 3, front cover.
void AddCoverArt(SourceTags& tags, const std::string& mimeType,
                 const std::vector<std::string>& coverArt) {
  for (const std::string& text : coverArt) {
    SourcePicture picture;
    if (!DecodeBase64(text, picture.data) || picture.data.empty()) {
      tags.notes.push_back("Left out a COVERART comment: it is no base64 picture.");
      continue;
    }
    picture.mimeType = mimeType.empty() ? "image/jpeg" : mimeType;
    tags.pictures.push_back(std::move(picture));
  }
}

std::string CText(const FLAC__byte* text) {
  // Constructing a std::string from a null pointer is undefined, so null becomes empty text here.
  return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
}

// The comment or picture block's tag into tags.
void AddBlock(const FLAC__StreamMetadata& block, SourceTags& tags, std::string& coverArtMime,
              std::vector<std::string>& coverArt) {
  if (block.type == FLAC__METADATA_TYPE_VORBIS_COMMENT) {
    const FLAC__StreamMetadata_VorbisComment& comments = block.data.vorbis_comment;
    for (uint32_t i = 0; i < comments.num_comments; ++i) {
      const FLAC__StreamMetadata_VorbisComment_Entry& entry = comments.comments[i];
      if (entry.entry == nullptr) continue;
      AddComment(tags, reinterpret_cast<const char*>(entry.entry), entry.length, coverArtMime,
                 coverArt);
    }
  } else if (block.type == FLAC__METADATA_TYPE_PICTURE) {
    const FLAC__StreamMetadata_Picture& block_picture = block.data.picture;
    SourcePicture picture;
    // libFLAC stores the block's 32 bits in its enumeration whatever they are.
    uint32_t type = 0;
    // Guards the memcpy below, which takes the raw number out without reading it as an enumeration
    // value; a type of 21 then reaches PictureType as 21 and becomes 0.
    static_assert(sizeof block_picture.type == sizeof type);
    std::memcpy(&type, &block_picture.type, sizeof type);
    picture.type = PictureType(type);
    picture.mimeType = block_picture.mime_type == nullptr ? "" : block_picture.mime_type;
    const std::string description = CText(block_picture.description);
    picture.description = TagTextUtf8(description.data(), description.size());
    if (block_picture.data != nullptr)
      picture.data.assign(reinterpret_cast<const char*>(block_picture.data),
                          block_picture.data_length);
    tags.pictures.push_back(std::move(picture));
  }
}

// Reads one metadata block; false when libFLAC could not parse it.
bool ReadBlock(FLAC__Metadata_SimpleIterator* iterator, SourceTags& tags,
               std::string& coverArtMime, std::vector<std::string>& coverArt) {
  FLAC__MetadataType type = FLAC__metadata_simple_iterator_get_block_type(iterator);
  // Blocks of other types count as read without being loaded, so damage inside them cannot make
  // this return false.
  if (type != FLAC__METADATA_TYPE_VORBIS_COMMENT && type != FLAC__METADATA_TYPE_PICTURE)
    return true;
  // The block is a copy that the caller owns. AddBlock copies what it keeps, so the block can be
  // deleted right after.
  FLAC__StreamMetadata* block = FLAC__metadata_simple_iterator_get_block(iterator);
  if (block == nullptr) return false;
  AddBlock(*block, tags, coverArtMime, coverArt);
  FLAC__metadata_object_delete(block);
  return true;
}

// What the decoder's callbacks fill while it reads the metadata.
struct DecoderRead {
  // The references point at ReadFlacTags' arguments and locals, so this must not outlive that
  // call.
  SourceTags& tags;
  std::string& coverArtMime;
  std::vector<std::string>& coverArt;
  bool badBlock = false;
};

// libFLAC refuses to initialize a decoder without a write callback. Decoding stops at the end of
// the metadata, so no audio is wanted, and abort is the answer if a frame comes.
FLAC__StreamDecoderWriteStatus NoAudio(const FLAC__StreamDecoder*, const FLAC__Frame*,
                                       const FLAC__int32* const[], void*) {
  return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
}
void DecodedBlock(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* client) {
  auto* read = static_cast<DecoderRead*>(client);
  // The block belongs to the decoder and is valid only during this callback; AddBlock keeps
  // copies.
  AddBlock(*block, read->tags, read->coverArtMime, read->coverArt);
}
void DecoderError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status,
                  void* client) {
  // Other decoder errors are not recorded here; only this one makes ReadWithDecoder keep a partial
  // result.
  if (status == FLAC__STREAM_DECODER_ERROR_STATUS_BAD_METADATA)
    static_cast<DecoderRead*>(client)->badBlock = true;
}

// The comment and picture blocks as libFLAC's decoder delivers them, for a file its metadata
// iterator does not take (one whose stream information is not the first block). A block it
// cannot parse ends the metadata it delivers.
bool ReadWithDecoder(const std::string& path, DecoderRead& read) {
  FILE* input = platform::OpenStdioFile(path.c_str());
  if (input == nullptr) return false;
  FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
  if (decoder == nullptr) {
    std::fclose(input);
    return false;
  }
  // These must be set before init. They add to the stream information block that the decoder
  // delivers by default, which AddBlock ignores.
  FLAC__stream_decoder_set_metadata_respond(decoder, FLAC__METADATA_TYPE_VORBIS_COMMENT);
  FLAC__stream_decoder_set_metadata_respond(decoder, FLAC__METADATA_TYPE_PICTURE);
  bool ok = false;
  // Once init succeeds the decoder owns input, and FLAC__stream_decoder_finish closes it.
  if (FLAC__stream_decoder_init_FILE(decoder, input, NoAudio, DecodedBlock, DecoderError,
                                     &read) == FLAC__STREAM_DECODER_INIT_STATUS_OK) {
    // A bad block still counts as success, so the tags delivered before it are kept.
    ok = FLAC__stream_decoder_process_until_end_of_metadata(decoder) != 0 || read.badBlock;
  } else {
    std::fclose(input);
  }
  FLAC__stream_decoder_finish(decoder);
  FLAC__stream_decoder_delete(decoder);
  if (read.badBlock)
    read.tags.notes.push_back("Left out a metadata block that libFLAC cannot read, and those "
                              "after it.");
  return ok;
}

// Opens an iterator on path at its first block; null when libFLAC cannot read the file.
FLAC__Metadata_SimpleIterator* OpenIterator(const std::string& path) {
  // The caller must delete the iterator returned.
  FLAC__Metadata_SimpleIterator* iterator = FLAC__metadata_simple_iterator_new();
  if (iterator == nullptr) return nullptr;
  if (!FLAC__metadata_simple_iterator_init(iterator, path.c_str(), /*read_only=*/true,
                                           /*preserve_file_stats=*/false)) {
    FLAC__metadata_simple_iterator_delete(iterator);
    return nullptr;
  }
  return iterator;
}

// Called only for a block that ReadBlock failed on, which is one of these two types, so two names
// are enough.
const char* BlockName(FLAC__MetadataType type) {
  return type == FLAC__METADATA_TYPE_PICTURE ? "picture block" : "comment block";
}

// One INFO field of a WAV file and the Vorbis comment name it is read as.
struct InfoField {
  // Four characters and the literal's NUL; only the four are compared.
  const char id[5];
  const char* name;
};
constexpr InfoField kInfoFields[] = {
    {"INAM", "TITLE"},     {"IART", "ARTIST"},    {"IPRD", "ALBUM"},    {"ICRD", "DATE"},
    {"IGNR", "GENRE"},     {"ICMT", "COMMENT"},   {"ITRK", "TRACKNUMBER"},
    {"IPRT", "TRACKNUMBER"}, {"ICOP", "COPYRIGHT"}, {"IENG", "ENGINEER"},
    {"ISFT", "ENCODING"},
};

// The INFO fields of a LIST chunk's body.
void ReadInfoList(const std::string& body, SourceTags& tags) {
  bool trackSeen = false;
  // Starts past the list type "INFO". Each field is a 4-byte id, a 4-byte size and the text, and
  // the loop goes on only while a whole 8-byte header is left.
  for (size_t at = 4; at + 8 <= body.size();) {
    const char* id = body.data() + at;
    uint32_t size = LittleEndian32(reinterpret_cast<const uint8_t*>(body.data() + at + 4));
    size_t start = at + 8;
    // A size that overruns the list is cut to what is there: with a 30-byte body and start at 12,
    // a size of 100 becomes 18.
    size_t length = size <= body.size() - start ? size : body.size() - start;
    std::string value(body.data() + start, length);
    // The text ends at its first NUL; trailing blanks are no part of it.
    size_t end = value.find('\0');
    if (end != std::string::npos) value.resize(end);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
    for (const InfoField& field : kInfoFields) {
      // An empty value is skipped before trackSeen is set, so a blank ITRK does not keep a later
      // IPRT from giving the track number.
      if (std::memcmp(id, field.id, 4) != 0 || value.empty()) continue;
      bool track = std::strcmp(field.name, "TRACKNUMBER") == 0;
      if (track && trackSeen) break;
      trackSeen = trackSeen || track;
      tags.fields.emplace_back(field.name, TagTextUtf8(value.data(), value.size()));
      break;
    }
    // RIFF data is padded to an even length: 5 bytes of text take up 6.
    at = start + length + (length & 1);
  }
}

// An id3 chunk's tag, when it holds a whole one: its header's size (and footer) fit the chunk.
void ReadId3Chunk(std::string& body, SourceTags& tags) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(body.data());
  // The size test comes first, because the bytes up to index 9 are read only when whole is true.
  bool whole = body.size() >= 10 && body.compare(0, 3, "ID3") == 0 && bytes[3] >= 2 &&
               bytes[3] <= 4;
  uint64_t size = 0;
  for (int i = 6; whole && i < 10; ++i) {
    // An ID3v2 size has 7 bits in each byte, so a set high bit means it is no such size. The bytes
    // 0, 0, 2, 1 give 2 * 128 + 1 = 257.
    whole = bytes[i] < 0x80;
    size = (size << 7) | bytes[i];
  }
  // The size in the header counts neither the 10-byte header nor the 10-byte footer that flag 0x10
  // announces.
  const uint64_t total = 10 + size + ((whole && (bytes[5] & 0x10) != 0) ? 10 : 0);
  if (!whole || total > body.size()) {
    tags.notes.push_back("Left out the WAV file's id3 chunk: it holds no whole ID3v2 tag.");
    return;
  }
  // Chunk bytes after the tag are cut off, and body is then moved from, so the caller must be done
  // with it.
  body.resize(static_cast<size_t>(total));
  tags.id3v2 = std::move(body);
}

// The largest chunk read for its tag: an ID3v2 tag cannot be larger.
constexpr uint32_t kMaxTagChunk = 256u << 20;

}  // namespace

std::string TagTextUtf8(const char* bytes, size_t count) {
  std::string out;
  out.reserve(count);
  const auto* at = reinterpret_cast<const uint8_t*>(bytes);
  const auto* end = at + count;
  while (at < end) {
    char32_t codePoint = 0;
    // A positive length is a valid sequence, copied as it is. Otherwise just one byte is converted
    // and decoding resumes at the next: "caf" followed by 0xE9 ends in C3 A9.
    int32_t length = platform::DecodeUtf8(at, static_cast<int32_t>(end - at), codePoint);
    if (length > 0) {
      out.append(reinterpret_cast<const char*>(at), static_cast<size_t>(length));
      at += length;
      continue;
    }
    char16_t unit = 0;
    platform::CodePageToUtf16(kCodePage1252, 0, reinterpret_cast<const char*>(at), 1, &unit, 1);
    AppendUtf8(out, unit);
    ++at;
  }
  return out;
}

bool ParsePictureBody(const std::string& body, SourcePicture& picture) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(body.data());
  const size_t size = body.size();
  size_t at = 0;
  // A 32-bit big-endian number; false past the end.
  auto number = [&](uint32_t& value) {
    // at never passes size, so the subtraction cannot wrap; text() compares its length the same
    // way instead of adding to at.
    if (size - at < 4) return false;
    value = BigEndian32(bytes + at);
    at += 4;
    return true;
  };
  auto text = [&](std::string& value) {
    uint32_t length = 0;
    if (!number(length) || length > size - at) return false;
    value.assign(body.data() + at, length);
    at += length;
    return true;
  };
  uint32_t type = 0, skipped = 0;
  std::string description;
  // The reads must keep the block's order, since each one moves at. The smallest body that passes
  // has 32 bytes: eight numbers with empty texts and no data. On failure picture may be partly
  // filled and must be thrown away.
  if (!number(type) || !text(picture.mimeType) || !text(description)) return false;
  // Width, height, depth and colour count.
  for (int i = 0; i < 4; ++i) {
    if (!number(skipped)) return false;
  }
  if (!text(picture.data)) return false;
  picture.type = PictureType(type);
  picture.description = TagTextUtf8(description.data(), description.size());
  return true;
}

bool ReadFlacTags(const String& path, SourceTags& tags) {
  const std::string name = PathUtf8(path).TextA();
  std::string coverArtMime;
  std::vector<std::string> coverArt;
  FLAC__Metadata_SimpleIterator* iterator = OpenIterator(name);
  if (iterator == nullptr) {
    DecoderRead read{tags, coverArtMime, coverArt};
    if (!ReadWithDecoder(name, read)) return false;
    AddCoverArt(tags, coverArtMime, coverArt);
    return true;
  }
  // index is the block's place in the file, counted from 0; both the note and the reopening below
  // depend on it.
  for (int index = 0;; ++index) {
    if (!ReadBlock(iterator, tags, coverArtMime, coverArt)) {
      FLAC__MetadataType type = FLAC__metadata_simple_iterator_get_block_type(iterator);
      tags.notes.push_back("Left out metadata block " + std::to_string(index) + " (a " +
                           BlockName(type) + "): its lengths overrun it.");
      // A failed read leaves the iterator inside the block: a new one walks to the next.
      FLAC__metadata_simple_iterator_delete(iterator);
      iterator = OpenIterator(name);
      if (iterator == nullptr) break;
      bool there = true;
      // The new iterator stands at block 0, so index + 1 steps reach the block after the bad one:
      // after a failure at 2, three steps lead to 3, which the loop's own increment matches.
      for (int i = 0; i <= index && there; ++i)
        there = FLAC__metadata_simple_iterator_next(iterator) != 0;
      if (!there) break;
      continue;
    }
    if (!FLAC__metadata_simple_iterator_next(iterator)) break;
  }
  // Null only when reopening failed; what was gathered before that is still returned.
  if (iterator != nullptr) FLAC__metadata_simple_iterator_delete(iterator);
  AddCoverArt(tags, coverArtMime, coverArt);
  return true;
}

bool ReadWavTags(const String& path, SourceTags& tags) {
  platform::FileHandle file = OpenSharedForReading(path);
  if (file == platform::kNoFile) return false;
  // Exactly count bytes at the file's position.
  auto read = [file](void* buffer, int64_t count) {
    return platform::ReadFileBytes(file, buffer, count) == count;
  };
  uint8_t head[12];
  bool wave = read(head, 12) && std::memcmp(head, "RIFF", 4) == 0 &&
              std::memcmp(head + 8, "WAVE", 4) == 0;
  // Zero for any other file, so the loop is skipped and the handle is still closed below. The walk
  // is bounded by the real file size, not the one in the RIFF header.
  const int64_t size = wave ? platform::FileSize(file) : 0;
  for (int64_t at = 12; at + 8 <= size;) {
    uint8_t chunk[8];
    if (platform::SeekFile(file, at, platform::SeekFrom::kStart) != at || !read(chunk, 8)) break;
    const uint32_t length = LittleEndian32(chunk + 4);
    const bool list = std::memcmp(chunk, "LIST", 4) == 0;
    const bool id3 = std::memcmp(chunk, "id3 ", 4) == 0 || std::memcmp(chunk, "ID3 ", 4) == 0;
    // Four bytes are the least that can hold the list type, and the upper limit bounds the memory
    // a chunk's stated length can claim.
    if ((list || id3) && length >= 4 && length <= kMaxTagChunk) {
      // A chunk cut short by the end of the file is read as far as it goes: at 900 in a file of
      // 1000 bytes, a length of 200 becomes 92.
      std::string body(static_cast<size_t>(std::min<int64_t>(length, size - at - 8)), '\0');
      if (!read(body.data(), static_cast<int64_t>(body.size()))) break;
      if (list && body.compare(0, 4, "INFO") == 0) ReadInfoList(body, tags);
      // The first whole tag is kept; a later id3 chunk is tried only while there is none.
      if (id3 && tags.id3v2.empty()) ReadId3Chunk(body, tags);
    }
    // Computed in 64 bits, so a length near 4 GB cannot wrap at back to an earlier chunk.
    at += 8 + static_cast<int64_t>(length) + (length & 1);
  }
  platform::CloseFile(file);
  // Depends on the header alone: a chunk that cannot be read ends the walk but keeps the tags
  // found so far.
  return wave;
}
