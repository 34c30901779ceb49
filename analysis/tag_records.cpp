// The tags around and among the frames: the end-of-file search that peels trailing tags off
// (ID3v1, MusicMatch, Lyrics3 v2 and v1) and the APE and ID3v2 tests of the frame walk.
#include <cstring>

#include "analysis/byte_fields.h"
#include "analysis/mp3_analysis.h"
#include "analysis/write_format.h"
#include "core/text_functions.h"

namespace {

constexpr char kMusicMatchSignature[] = "Brava Software Inc.             ";  // 32 bytes
constexpr char kMusicMatchBlockSignature[] = "18273645";  // opens the version-information block
constexpr int32_t kMusicMatchMetaSizes[] = {7936, 8004, 8132};
constexpr int32_t kLyrics3v1Window = 5100;

// Reads n bytes at a file offset computed in 64 bits; false (nothing read) when the offset or
// the bytes lie outside the file.
bool ReadAt(MemoryView& file, int64_t offset, void* out, int32_t n) {
  if (offset < 0 || offset > INT32_MAX) return false;
  return file.readAt(out, n, static_cast<int32_t>(offset));
}

bool HasBytesAt(MemoryView& file, int64_t offset, const char* expected, int32_t n) {
  char bytes[32];
  return ReadAt(file, offset, bytes, n) && std::memcmp(bytes, expected, n) == 0;
}

int32_t Int32At(MemoryView& file, int64_t offset) {
  uint8_t bytes[4];
  return ReadAt(file, offset, bytes, 4) ? static_cast<int32_t>(LittleEndian32(bytes)) : 0;
}

// The decimal number a text starts with: blanks, a sign, digits with an optional decimal point.
// 0 when it does not start with a number.
double LeadingNumber(const char* text) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  double sign = 1;
  if (*text == '+' || *text == '-') sign = *text++ == '-' ? -1 : 1;
  double value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + (*text - '0');
  if (*text == '.') {
    double scale = 0.1;
    for (++text; *text >= '0' && *text <= '9'; ++text, scale /= 10) value += (*text - '0') * scale;
  }
  return sign * value;
}

}  // namespace

int32_t MpegTagID3v2::size() const {
  return (header[6] & 0x7F) << 21 | (header[7] & 0x7F) << 14 | (header[8] & 0x7F) << 7 |
         (header[9] & 0x7F);
}

int32_t Mp3Analysis::findTrailingTags(MemoryView& file) {
  int32_t audioEnd = file.size();
  // Every test that finds its tag moves audioEnd towards the start, so the passes end.
  for (bool found = true; found;) {
    found = findId3v1(file, audioEnd);
    found |= findMusicMatch(file, audioEnd);
    found |= findLyrics3v2(file, audioEnd);
    found |= findLyrics3v1(file, audioEnd);
  }
  return audioEnd;
}

bool Mp3Analysis::findId3v1(MemoryView& file, int32_t& audioEnd) {
  MpegTagID3v1 tag;
  const int64_t at = static_cast<int64_t>(audioEnd) - 128;
  if (!ReadAt(file, at, tag.tagBytes, 128) || std::memcmp(tag.tagBytes, "TAG", 3) != 0) {
    return false;
  }
  tag.offset = static_cast<int32_t>(at);
  id3v1Tags.AddCopy(tag);
  audioEnd = tag.offset;
  return true;
}

bool Mp3Analysis::findMusicMatch(MemoryView& file, int32_t& audioEnd) {
  const int64_t end = audioEnd;
  if (!HasBytesAt(file, end - 48, kMusicMatchSignature, 32)) return false;
  MpegTagMusicMatch& tag = *musicMatchTags.AddNew();
  ReadAt(file, end - 16, tag.version, 4);
  // The footer's data-offsets block: image extension at -68, version information at -56.
  const int64_t imageOffset = Int32At(file, end - 68);
  const int64_t versionOffset = Int32At(file, end - 56);
  int64_t metaSize = 7868;
  if (LeadingNumber(tag.version) > 3.0) {
    for (int32_t candidate : kMusicMatchMetaSizes) {
      if (HasBytesAt(file, end - 324 - candidate, kMusicMatchBlockSignature, 8)) {
        metaSize = candidate;
        break;
      }
    }
  }
  // Image data, version information (256), meta-data, data offsets (20) and footer (48).
  int64_t size = versionOffset - imageOffset + metaSize + 324;
  int64_t start = end - size;
  if (HasBytesAt(file, end - 256 - size, kMusicMatchBlockSignature, 8)) {  // optional header
    size += 256;
    start -= 256;
  }
  tag.offset = ClampToInt32(start);
  tag.tagSize = ClampToInt32(size);
  // Offsets that do not place the tag before the current end leave the end where it is (the
  // footer would otherwise be found again and again).
  if (start >= end) return false;
  audioEnd = tag.offset;
  return true;
}

bool Mp3Analysis::findLyrics3v2(MemoryView& file, int32_t& audioEnd) {
  const int64_t end = audioEnd;
  char sizeField[7] = {};
  if (!HasBytesAt(file, end - 9, "LYRICS200", 9) || !ReadAt(file, end - 15, sizeField, 6)) {
    return false;
  }
  const char* cursor = sizeField;
  const int32_t size = ParseIntA(cursor);
  const int64_t start = end - 15 - size;
  lyrics3v2Offset = ClampToInt32(start);
  if (size < 0 || start < 0) return false;
  lyrics3v2Text.SetLength(size);
  if (size > 0) ReadAt(file, start, lyrics3v2Text.data, size);
  if (lyrics3v2Text.RemovePrefixA("LYRICSBEGIN")) {
    audioEnd = static_cast<int32_t>(start);
    return true;
  }
  lyrics3v2Text.Clear();
  lyrics3v2Corrupt = true;
  WriteFormatW(problems, u"The Lyrics3v2 tag ending at %d is corrupt.\r\n", audioEnd);
  return false;
}

bool Mp3Analysis::findLyrics3v1(MemoryView& file, int32_t& audioEnd) {
  if (!HasBytesAt(file, static_cast<int64_t>(audioEnd) - 9, "LYRICSEND", 9)) return false;
  const int32_t windowStart = audioEnd - 9 > kLyrics3v1Window ? audioEnd - 9 - kLyrics3v1Window : 0;
  String window(file.data() + windowStart, audioEnd - 9 - windowStart);
  const int32_t begin = window.FindA("LYRICSBEGIN");
  if (begin < 0) {
    lyrics3v1Text.Clear();
    lyrics3v1Corrupt = true;
    WriteFormatW(problems, u"The Lyrics3v1 tag ending at %d is corrupt.\r\n", audioEnd);
    return false;
  }
  lyrics3v1Offset = windowStart + begin;
  lyrics3v1Text.AssignA(window.data + begin, window.length - begin);
  audioEnd = lyrics3v1Offset;
  return true;
}

bool Mp3Analysis::skipApeTag(MemoryView& file, int32_t at) {
  ApeTagHeader header;
  if (!file.read(header.bytes, 32)) return false;  // the stream stays at the file end
  if (std::memcmp(header.bytes, "APETAGEX", 8) != 0) {
    file.seek(at);
    return false;
  }
  // Only a recognised header is kept: a later "APET" that is not one leaves the tag as it was.
  apeOffset = at;
  apeFooter = header;
  hasApeTag = true;
  // The size counts the items and the footer, not the header. Taken unsigned, it never moves
  // the walk backwards; past the file, the walk goes on after the header.
  const int64_t next = static_cast<int64_t>(at) + 32 + header.tagSize();
  if (next <= file.size()) file.seek(static_cast<int32_t>(next));
  return true;
}

bool Mp3Analysis::skipId3v2Tag(MemoryView& file, int32_t at) {
  MpegTagID3v2 tag;
  tag.offset = at;
  if (!file.read(tag.header, 10)) return false;  // the stream stays at the file end
  id3v2Tags.AddCopy(tag);
  // Flags are not consulted: a footer or an extended header does not change the step.
  const int64_t next = static_cast<int64_t>(at) + 10 + tag.size();
  if (next <= file.size()) file.seek(static_cast<int32_t>(next));
  return true;
}
