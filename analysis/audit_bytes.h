// Byte tests shared by the audit's walk and its search for tags (analysis internals).
#pragma once

#include <cstdint>
#include <cstring>

#include "analysis/file_window.h"

namespace audit_bytes {

inline bool HasBytesAt(FileWindow& file, int64_t offset, const char* expected, int32_t n) {
  const uint8_t* bytes = file.bytesAt(offset, n);
  return bytes != nullptr && std::memcmp(bytes, expected, static_cast<size_t>(n)) == 0;
}

// The sync-safe size of an ID3v2 header (bytes 6-9), or -1 when a byte has its top bit set.
inline int64_t SyncSafeSize(const uint8_t* header) {
  int64_t size = 0;
  for (int i = 6; i < 10; ++i) {
    if (header[i] & 0x80) return -1;
    size = size << 7 | header[i];
  }
  return size;
}

// The whole size of an ID3v2 tag whose header or footer is at bytes: header, body and the
// footer of a 2.4 tag that has one; -1 when the bytes are no such header.
inline int64_t Id3v2TagSize(const uint8_t* bytes) {
  if (bytes[3] == 0xFF || bytes[4] == 0xFF) return -1;
  const int64_t body = SyncSafeSize(bytes);
  if (body < 0) return -1;
  const bool footer = bytes[3] == 4 && (bytes[5] & 0x10) != 0;
  return 10 + body + (footer ? 10 : 0);
}

}  // namespace audit_bytes
