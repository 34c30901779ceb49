// Tag transfer: the tag fields and pictures of a source file carried into the MP3 file made
// from it, through TagLib.
#pragma once

#include <string>

#include "core/string.h"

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

// Carries the tag of source into target, then saves target; both are 16-bit paths. Texts
// travel in full Unicode.
//
// The seven basic fields (album, artist, comment, genre, title, track, year) are set through
// TagLib's generic interface into the ID3v2 and the ID3v1 tag, as they always were, so that
// a source with nothing more gives the same MP3 file. Every further field of the source's
// property map goes into the ID3v2 tag as TagLib maps it (ReplayGain and MusicBrainz fields as
// user text frames); a field with several values keeps them all; a track or disc total
// (TRACKTOTAL, DISCTOTAL) joins its number as "3/12"; a full date replaces the year. Every
// picture block of a FLAC source becomes an attached picture with its MIME type, picture
// type and description. With options.version Id3v2Version::k3 the tag is written as ID3v2.3;
// fields that version has no frame for become user text frames named by their property.
//
// additions go into the ID3v2 tag as TagAdditions says. An empty source has no tags: target
// then gets an ID3v2 tag of the additions alone (and no ID3v1 tag).
//
// Every write to the target is checked. kCopied when both files were opened by TagLib and the
// target was saved whole. Never throws and never ends the program.
TagCopy CopyTags(const String& source, const String& target,
                 const TagOptions& options = TagOptions(), const TagAdditions& additions = {});
