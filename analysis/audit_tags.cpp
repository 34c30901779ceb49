// The audit's search for what is not audio: the tags before the audio and after it, and, for
// a file without a confirmed frame, what it is instead.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "analysis/audit.h"
#include "analysis/audit_bytes.h"
#include "analysis/byte_fields.h"
#include "analysis/file_window.h"
#include "analysis/id3v2_frames.h"

using audit_bytes::HasBytesAt;
using audit_bytes::Id3v2TagSize;

namespace {

// How far before LYRICSEND the search for LYRICSBEGIN goes back. With the start farther away than
// this, the end marker is not taken for a tag and its bytes stay in the audio range.
constexpr int32_t kLyrics3v1Window = 5100;

// A free-format stream: a header with bit-rate index 0 whose bytes 1 and 2 (padding aside)
// come again within the largest frame a free-format stream may have.
bool FreeFormatAt(FileWindow& file, int64_t from, int64_t end) {
  constexpr int64_t kMaxFreeFrame = 8000;
  for (int64_t at = file.find(0xFF, from); at >= 0 && at + 4 <= end; at = file.find(0xFF, at + 1)) {
    MpegFrameHeader header;
    // The 0xFF just found and the top three bits of the next byte make the eleven sync bits.
    // Reserved fields and a nonzero bit-rate index rule the position out, and the search goes on
    // one byte later.
    if (!file.readAt(header.bytes, 4, at) || (header.bytes[1] & 0xE0) != 0xE0 ||
        header.version() == kMpegReservedVersion || header.layer() == kLayerReserved ||
        header.bitRateIndex() != 0 || header.sampleRate() <= 0) {
      continue;
    }
    for (int64_t next = file.find(0xFF, at + 4); next >= 0 && next + 4 <= end && next - at <= kMaxFreeFrame;
         next = file.find(0xFF, next + 1)) {
      uint8_t following[4];
      // The mask 0xFD drops bit 1 of byte 2, the padding bit, which may change from frame to frame
      // of one stream.
      if (file.readAt(following, 4, next) && following[1] == header.bytes[1] &&
          (following[2] & 0xFD) == (header.bytes[2] & 0xFD)) {
        return true;
      }
    }
    // The first header that passes the tests above decides: when it is not repeated within
    // kMaxFreeFrame bytes, later candidates are not tried.
    return false;
  }
  return false;
}

// True when bytes start with the ASCII text, in any letter case.
bool StartsWithNoCase(const uint8_t* bytes, const char* text) {
  // Reads up to as many bytes as text has characters, with no length of its own to stop at, so the
  // caller has to know that many are there (findApeFooter tests keyLength >= 8 for the eight
  // characters of "MP3GAIN_").
  for (; *text != 0; ++bytes, ++text) {
    const auto lower = [](int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
    if (lower(*bytes) != lower(static_cast<uint8_t>(*text))) return false;
  }
  return true;
}

}  // namespace

// Steps from tag to tag starting at offset 0, each one expected exactly where the last one ended.
// It has to run before findTrailingTags and classifyWithoutFrames, which take audioStart as their
// lower bound.
void Mp3Audit::findLeadingTags(FileWindow& file) {
  int64_t at = 0;
  for (int32_t id3v2 = 0;;) {
    const uint8_t* bytes = file.bytesAt(at, 10);
    if (bytes == nullptr) break;
    if (std::memcmp(bytes, "ID3", 3) == 0) {
      const int64_t size = Id3v2TagSize(bytes);
      if (size < 0) break;
      // A tag that would run past the end is reported with its stated size and the bytes really
      // left. at is not moved, so the audio range starts at the tag itself.
      if (at + size > file.size()) {
        add(AuditKind::kTagOutsideFile, at, size, file.size() - at);
        break;
      }
      if (++id3v2 > 1) add(AuditKind::kSecondId3v2, at);
      leadingTags.push_back({at, size});
      // The size limit also keeps the cast to int32_t below in range. A tag that is too large or
      // cannot be read is still listed in leadingTags, just without its frames.
      if (readTagFrames && size <= kMaxTagBytesRead) {
        const uint8_t* tag = file.bytesAt(at, static_cast<int32_t>(size));
        if (tag != nullptr) tagFrames.push_back({at, Id3v2FramesOf(tag, static_cast<size_t>(size))});
      }
      at += size;
      continue;
    }
    if (HasBytesAt(file, at, "APETAGEX", 8)) {
      const uint8_t* ape = file.bytesAt(at, 32);
      if (ape == nullptr) break;
      // The stated size leaves out the 32-byte header: a field of 100 makes a block of 132 bytes.
      // The sum is made in 64 bits, so a field near 4 GiB does not wrap round.
      const int64_t size = 32 + static_cast<int64_t>(LittleEndian32(ape + 12));
      if (at + size > file.size()) {
        add(AuditKind::kTagOutsideFile, at, size, file.size() - at);
        break;
      }
      leadingTags.push_back({at, size});
      at += size;
      continue;
    }
    break;
  }
  audioStart = at;
}

// Takes the APE tag whose footer ends at end. On success end moves to the tag's start, so the
// caller can look for the next tag there; on false it is unchanged. The caller makes sure that 32
// bytes lie between audioStart and end.
bool Mp3Audit::findApeFooter(FileWindow& file, int64_t& end) {
  const uint8_t* footer = file.bytesAt(end - 32, 32);
  if (footer == nullptr || std::memcmp(footer, "APETAGEX", 8) != 0) return false;
  const uint32_t version = LittleEndian32(footer + 8);
  const int64_t itemsAndFooter = LittleEndian32(footer + 12);
  const uint32_t items = LittleEndian32(footer + 16);
  // Flags: bit 31 the tag has a header (APEv2 only; APEv1 tags have none).
  // bit 29 marks the header itself, which is no footer.
  const uint32_t flags = LittleEndian32(footer + 20);
  if (flags & 0x20000000u) return false;
  bool header = version >= 2000 && (flags & 0x80000000u) != 0;
  // The stated size covers items and footer but not the header: with end 1000, a size of 132 and a
  // header, the tag starts at 1000 - 132 - 32 = 836.
  int64_t start = end - itemsAndFooter - (header ? 32 : 0);
  // A header whose flags do not announce it is still the tag's.
  if (!header && start - 32 >= audioStart && HasBytesAt(file, start - 32, "APETAGEX", 8)) {
    header = true;
    start -= 32;
  }
  // A size below 32 cannot even cover the footer. An oversized one gives a start below audioStart,
  // possibly negative, which the signed 64-bit arithmetic keeps comparable.
  if (start < audioStart || itemsAndFooter < 32) {
    add(AuditKind::kTagOutsideFile, end - 32, itemsAndFooter, end - audioStart);
    return false;
  }
  // The items: value size, flags, key (NUL-terminated), value.
  int64_t at = end - itemsAndFooter;
  // Bounded by the footer as well as by the stated count, so a huge count ends where the items
  // end.
  for (uint32_t i = 0; i < items && at + 8 < end - 32; ++i) {
    const uint8_t* item = file.bytesAt(at, 8);
    if (item == nullptr) break;
    const int64_t valueSize = LittleEndian32(item);
    // The key is looked for in at most 256 bytes and never in the footer; the loop condition
    // leaves at least one byte to search.
    const int32_t keyMax = static_cast<int32_t>(end - 32 - at - 8 < 256 ? end - 32 - at - 8 : 256);
    const uint8_t* key = file.bytesAt(at + 8, keyMax);
    if (key == nullptr) break;
    const void* nul = std::memchr(key, 0, static_cast<size_t>(keyMax));
    if (nul == nullptr) break;
    const int64_t keyLength = static_cast<const uint8_t*>(nul) - key;
    if (keyLength >= 8 && StartsWithNoCase(key, "MP3GAIN_")) hasMp3GainItems = true;
    // A 14-character key with a 7-byte value moves on by 8 + 14 + 1 + 7 = 30 bytes. A value size
    // past the footer simply ends the loop.
    at += 8 + keyLength + 1 + valueSize;
  }
  trailingTags.push_back({start, end - start});
  end = start;
  return true;
}

// Peels tags off the end, starting again with the new end after each one found, so tags are
// recognised in any order and when repeated. It stops at the first end where no kind matches.
void Mp3Audit::findTrailingTags(FileWindow& file) {
  int64_t end = file.size();
  for (;;) {
    if (end - 128 >= audioStart && HasBytesAt(file, end - 128, "TAG", 3)) {
      id3v1Tags.push_back({end - 128, 128});
      trailingTags.push_back({end - 128, 128});
      end -= 128;
      continue;
    }
    // An ID3v2 tag appended at the end, found by its footer.
    const uint8_t* footer = end - 10 >= audioStart ? file.bytesAt(end - 10, 10) : nullptr;
    if (footer != nullptr && std::memcmp(footer, "3DI", 3) == 0) {
      const int64_t size = Id3v2TagSize(footer);
      // The footer alone is not enough: its size must lead back to an "ID3" header inside the
      // range.
      if (size > 0 && end - size >= audioStart && HasBytesAt(file, end - size, "ID3", 3)) {
        trailingTags.push_back({end - size, size});
        end -= size;
        continue;
      }
    }
    if (end - 32 >= audioStart && findApeFooter(file, end)) continue;
    // Six digits are read into seven zeroed bytes, so strtol finds a terminating NUL.
    char digits[7] = {};
    if (end - 15 >= audioStart && HasBytesAt(file, end - 9, "LYRICS200", 9) &&
        file.readAt(digits, 6, end - 15)) {
      // The size counts from LYRICSBEGIN up to the digits, so the 6 digits and the 9 bytes of
      // LYRICS200 come on top: a size of 20 puts the start at end - 35. Text that is no number
      // gives 0, which the minimum of 11 below turns away.
      const int64_t size = std::strtol(digits, nullptr, 10);
      const int64_t start = end - 15 - size;
      if (size >= 11 && start >= audioStart && HasBytesAt(file, start, "LYRICSBEGIN", 11)) {
        trailingTags.push_back({start, end - start});
        end = start;
        continue;
      }
    }
    if (end - 9 >= audioStart && HasBytesAt(file, end - 9, "LYRICSEND", 9)) {
      const int64_t from = end - 9 - kLyrics3v1Window > audioStart ? end - 9 - kLyrics3v1Window
                                                                    : audioStart;
      const int32_t n = static_cast<int32_t>(end - 9 - from);
      const uint8_t* bytes = file.bytesAt(from, n);
      const char* kBegin = "LYRICSBEGIN";
      const uint8_t* begin = bytes ? std::search(bytes, bytes + n, kBegin, kBegin + 11) : nullptr;
      if (begin != nullptr && begin != bytes + n) {
        const int64_t start = from + (begin - bytes);
        trailingTags.push_back({start, end - start});
        end = start;
        continue;
      }
    }
    break;
  }
  // Never below audioStart, since each step above checks its start against it.
  audioEnd = end;
  // The last ID3v1 tag is the file's own; each one before it is a copy.
  for (size_t i = 1; i < id3v1Tags.size(); ++i) add(AuditKind::kDuplicateId3v1, id3v1Tags[i].offset);
}

// Adds one result, whichever way it goes: an empty range first, then free format, then the
// signatures of other formats.
bool Mp3Audit::classifyWithoutFrames(FileWindow& file) {
  const int64_t audio = audioEnd - audioStart;
  if (audio <= 0) {
    add(AuditKind::kNoAudio, audioStart);
    return true;
  }
  if (FreeFormatAt(file, audioStart, audioEnd)) {
    add(AuditKind::kFreeFormat, audioStart);
    return true;
  }
  // Fewer than 12 bytes are asked for when the range is shorter; the length tests below keep each
  // comparison within what was read.
  const uint8_t* head = file.bytesAt(audioStart, audio < 12 ? static_cast<int32_t>(audio) : 12);
  if (head != nullptr && audio >= 12 && std::memcmp(head, "RIFF", 4) == 0 &&
      std::memcmp(head + 8, "WAVE", 4) == 0) {
    add(AuditKind::kNotMpegRiff, audioStart);
  } else if (head != nullptr && audio >= 4 && std::memcmp(head, "fLaC", 4) == 0) {
    add(AuditKind::kNotMpegFlac, audioStart);
  } else if (head != nullptr && audio >= 4 && std::memcmp(head, "OggS", 4) == 0) {
    add(AuditKind::kNotMpegOgg, audioStart);
  } else {
    add(AuditKind::kNotMpeg, audioStart);
  }
  return true;
}
