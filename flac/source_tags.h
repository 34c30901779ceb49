// The tag of a source file as the MP3 made from it receives it: the fields of a FLAC file's
// Vorbis comment block (read with libFLAC) or of a WAV file's LIST/INFO chunk, the pictures,
// an ID3v2 tag to copy whole (a WAV file's "id3 " chunk), and a line for each thing that had to
// be left out.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/string.h"

struct SourcePicture {
  int type = 3;           // the ID3v2 and FLAC picture type (3: front cover)
  std::string mimeType;   // ASCII
  std::string description;  // UTF-8
  std::string data;
};

struct SourceTags {
  // Name (upper case, as Vorbis comments name fields) and UTF-8 value, in the source's order;
  // a field with several values appears once for each.
  std::vector<std::pair<std::string, std::string>> fields;
  std::vector<SourcePicture> pictures;
  // A whole ID3v2 tag, header included, to be copied into the MP3 (empty: none).
  std::string id3v2;
  // One line (without its line end) for each thing left out.
  std::vector<std::string> notes;

  bool empty() const { return fields.empty() && pictures.empty() && id3v2.empty(); }
};

// The bytes of a tag text as UTF-8: valid UTF-8 sequences as they are, every other byte read as
// its Windows-1252 character.
std::string TagTextUtf8(const char* bytes, size_t count);

// The body of a FLAC PICTURE block (as METADATA_BLOCK_PICTURE comments carry it, base64
// decoded) as a picture; false when its lengths overrun it.
bool ParsePictureBody(const std::string& body, SourcePicture& picture);

// Reads the tag of the FLAC file path (16-bit) with libFLAC's metadata interface: every
// Vorbis comment, every PICTURE block, and the pictures stored as METADATA_BLOCK_PICTURE or
// COVERART comments. A block that libFLAC cannot parse is left out with a note naming it.
// False when the file is no FLAC file libFLAC can read.
bool ReadFlacTags(const String& path, SourceTags& tags);

// Reads the tag of the WAV file path (16-bit): the LIST/INFO fields under their Vorbis names
// and an "id3 " (or "ID3 ") chunk's tag. False when the file is no RIFF/WAVE file.
bool ReadWavTags(const String& path, SourceTags& tags);
