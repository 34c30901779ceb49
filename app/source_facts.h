// What a library run learns about a source without decoding it, for its source record and for
// /sync's decisions: a FLAC file's metadata blocks (its STREAMINFO MD5, its comment and picture
// blocks), a WAV file's chunks (a digest of its PCM and one of everything else), and the
// folder picture beside it.
#pragma once

#include <cstdint>
#include <string>

#include "core/string.h"

struct SourceFacts {
  int64_t size = 0;
  int64_t time = 0;   // modification time, nanoseconds since 1970
  std::string audio;  // the audio identity ("md5:..." or "pcm:..."); empty: only a decode tells
  uint64_t tagBlocks = 0;      // digest of the comment and picture blocks, or the other chunks
  bool hasFrontCover = false;  // a picture block of type 3 (front cover)
};

// Reads the facts of the source at path: for a FLAC source its metadata blocks only; for a WAV
// source its chunks, the PCM of its data chunk included unless withAudio is false (audio then
// stays empty). False when the file cannot be read or is not of its kind.
bool ReadSourceFacts(const String& path, bool flac, bool withAudio, SourceFacts& facts);
// The same from bytes in memory (tests and fuzzing); size and time stay 0.
bool SourceFactsFrom(const void* bytes, size_t count, bool flac, bool withAudio,
                     SourceFacts& facts);

// The front cover beside a source: the first of cover, folder and front, each with the
// extension .jpg, .jpeg or .png, in any letter case, in the source's folder.
struct FolderPicture {
  String path;  // empty: none
  std::string mimeType;
  int64_t size = 0;
  int64_t time = 0;
};
FolderPicture FindFolderPicture(const String& folder);

// The digest of a source's tags that its record holds: its tag blocks, the folder picture when
// the source has no front cover of its own and there is one, and the ID3v2 version written.
std::string TagsDigest(const SourceFacts& facts, const FolderPicture& picture, int tagVersion);
