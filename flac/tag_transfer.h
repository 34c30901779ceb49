// Tag transfer: the tag fields and pictures of a source file carried into the MP3 file made
// from it, through TagLib.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/string.h"
#include "flac/source_tags.h"

// The version of the ID3v2 tag written into the MP3 file.
enum class Id3v2Version {
  k4,  // ID3v2.4, TagLib's default
  k3,  // ID3v2.3, for players that read no 2.4
};

// What the tag transfer is told, by the command line's switches.
struct TagOptions {
  Id3v2Version version = Id3v2Version::k4;  // /id3v23: ID3v2.3
};

// What a library run adds to the tag of each MP3 it writes.
struct TagAdditions {
  // A user text frame written first in the ID3v2 tag (the source record); empty: none.
  std::string firstFrameDescription;
  std::string firstFrameText;
  // A front cover for a source without a front cover picture of its own: its MIME type and
  // bytes, written unchanged as an attached picture of type 3; empty: none.
  std::string coverMimeType;
  std::string coverData;
};

// How a tag copy ended.
enum class TagCopy {
  kCopied,         // the target holds the source's fields
  kFailed,         // not copied; the target was not written
  kTargetDamaged,  // a write to the target failed: it may be cut or half written
};

// The largest ID3v2 tag: its size field holds 28 bits.
constexpr uint64_t kMaxId3v2TagBytes = (uint64_t{1} << 28) - 1;

// The pictures, in their order, that fit an ID3v2 tag of at most limit bytes beside otherBytes
// of other frames (with room for padding); the largest are left out first, with a note each.
std::vector<const SourcePicture*> PicturesThatFit(const std::vector<const SourcePicture*>& pictures,
                                                  uint64_t otherBytes,
                                                  std::vector<std::string>& notes,
                                                  uint64_t limit = kMaxId3v2TagBytes);

// Reads the tag of a source: a WAV file's (by the extension "wav") or a FLAC file's. False
// when the file cannot be read as that kind.
bool ReadSourceTags(const String& source, SourceTags& tags);

// Writes the tag of a source into the MP3 file target (16-bit path), replacing any tag it
// has, and saves it. Texts travel in full Unicode.
//
// The seven basic fields (album, artist, comment, genre, title, track, year) are set through
// TagLib's generic interface into the ID3v2 and the ID3v1 tag, as a FLAC file's Vorbis comment
// gives them, so that a source with nothing more gives the same MP3 file as always. Every
// further field goes into the ID3v2 tag: fields other taggers read under names of their own
// (MusicBrainz and AcoustID identifiers) in user text frames of those names, the lyrics in an
// unsynchronised lyrics frame without a description, a value that does not fit its frame
// (a track number "abc", a date "garbage") in a user text frame named by its field, and the
// others as TagLib maps them; a field with several values keeps them all; a track or disc
// total joins its number as "3/12"; a full date replaces the year. Every picture becomes an
// attached picture with its MIME type, picture type and description, but pictures that would
// take the tag past ID3v2's 256 MB are left out, the largest first. A copied ID3v2 tag (a WAV
// file's id3 chunk) is kept whole, and the other fields join it where it has none of theirs.
//
// With Id3v2Version::k3 the tag is written as ID3v2.3: several values of one frame joined
// with "/" into one string, every genre kept in the TCON frame (numbers for those of the ID3v1
// list, then the others as text), the sort frames as in ID3v2.4, and fields that version has
// no frame for in user text frames named by their property.
//
// additions go into the ID3v2 tag as TagAdditions says. A source without tags gives target an
// ID3v2 tag of the additions alone (and no ID3v1 tag), or no tag at all without additions.
//
// notes (may be null) receives one line for each thing of the source left out. Every write to
// the target is checked. kCopied when the target was opened by TagLib and saved whole. Never
// throws and never ends the program.
TagCopy WriteSourceTags(const SourceTags& tags, const String& target, const TagOptions& options,
                        const TagAdditions& additions = {},
                        std::vector<std::string>* notes = nullptr);

// ReadSourceTags, then WriteSourceTags; kFailed without writing when the source cannot be read.
// An empty source has no tags.
TagCopy CopyTags(const String& source, const String& target,
                 const TagOptions& options = TagOptions(), const TagAdditions& additions = {},
                 std::vector<std::string>* notes = nullptr);
