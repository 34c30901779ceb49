// The metadata blocks an MP3 file may carry around its audio frames, as the analysis records
// them.
#pragma once

#include <cstdint>

#include "analysis/byte_fields.h"

// An ID3v1 tag: 128 bytes starting with "TAG".
struct MpegTagID3v1 {
  int64_t offset = 0;
  uint8_t tagBytes[128] = {};
};

// An ID3v2 tag header: "ID3", major version, revision, flags, four sync-safe size bytes.
struct MpegTagID3v2 {
  int64_t offset = 0;
  uint8_t header[10] = {};

  // The size that follows the 10-byte header: seven bits of each of bytes 6-9, most
  // significant first.
  int32_t size() const;
};

// A MusicMatch tag found by its footer.
struct MpegTagMusicMatch {
  int64_t offset = -1;   // first byte of the tag (of its optional header)
  char version[5] = {};  // the footer's four version characters and a NUL
  int64_t tagSize = 0;
};

// An APE tag header block, fields as stored (little-endian).
struct ApeTagHeader {
  uint8_t bytes[32] = {};  // "APETAGEX", version, tag size, item count, flags, 8 reserved

  uint32_t version() const { return LittleEndian32(bytes + 8); }
  uint32_t tagSize() const { return LittleEndian32(bytes + 12); }  // items and footer only
  uint32_t itemCount() const { return LittleEndian32(bytes + 16); }
};
