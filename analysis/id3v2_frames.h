// The frames of an ID3v2 tag, read with TagLib: their ids and texts, and of attached pictures
// the type, MIME type, description and size (not the picture's bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Id3v2Frame {
  std::string id;    // "TIT2", "APIC", ... (a 2.2 tag's ids as TagLib turns them into 2.4's)
  std::string text;  // UTF-8; of a picture its description
  bool picture = false;
  int32_t pictureType = 0;
  std::string mimeType;
  int64_t pictureBytes = 0;
};

// The frames of the whole tag (header included) at bytes; empty when TagLib reads none.
std::vector<Id3v2Frame> Id3v2FramesOf(const uint8_t* bytes, size_t size);
