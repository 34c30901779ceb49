// The tags around and among the frames: the end-of-file search that peels trailing tags off
// (ID3v1, MusicMatch, Lyrics3 v2 and v1) and the APE and ID3v2 tests of the frame walk.
//
// A tag whose stated size or offsets do not fit inside the file is one problem line and is not
// recorded: the walk goes on as if it were not there.
#include <cstring>

#include "analysis/byte_fields.h"
#include "analysis/file_window.h"
#include "analysis/mp3_analysis.h"
#include "core/text_functions.h"

namespace {

constexpr char kMusicMatchSignature[] = "Brava Software Inc.             ";  // 32 bytes
constexpr char kMusicMatchBlockSignature[] = "18273645";  // opens the version-information block
constexpr int32_t kMusicMatchMetaSizes[] = {7936, 8004, 8132};
constexpr int32_t kLyrics3v1Window = 5100;

bool HasBytesAt(FileWindow& file, int64_t offset, const char* expected, int32_t n) {
  const uint8_t* bytes = file.bytesAt(offset, n);
  return bytes != nullptr && std::memcmp(bytes, expected, n) == 0;
}

int32_t Int32At(FileWindow& file, int64_t offset) {
  const uint8_t* bytes = file.bytesAt(offset, 4);
  return bytes != nullptr ? static_cast<int32_t>(LittleEndian32(bytes)) : 0;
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

int64_t Mp3Analysis::findTrailingTags(FileWindow& file) {
  int64_t audioEnd = file.size();
  // Every test that finds its tag moves audioEnd towards the start, so the passes end.
  for (bool found = true; found;) {
    found = findId3v1(file, audioEnd);
    found |= findMusicMatch(file, audioEnd);
    found |= findLyrics3v2(file, audioEnd);
    found |= findLyrics3v1(file, audioEnd);
  }
  return audioEnd;
}

bool Mp3Analysis::findId3v1(FileWindow& file, int64_t& audioEnd) {
  MpegTagID3v1 tag;
  const int64_t at = audioEnd - 128;
  if (!file.readAt(tag.tagBytes, 128, at) || std::memcmp(tag.tagBytes, "TAG", 3) != 0) {
    return false;
  }
  tag.offset = at;
  id3v1Tags.AddCopy(tag);
  audioEnd = tag.offset;
  return true;
}

bool Mp3Analysis::findMusicMatch(FileWindow& file, int64_t& audioEnd) {
  const int64_t end = audioEnd;
  if (!HasBytesAt(file, end - 48, kMusicMatchSignature, 32)) return false;
  MpegTagMusicMatch tag;
  file.readAt(tag.version, 4, end - 16);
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
  // Offsets that place the tag outside the file, or not before the current end (the footer
  // would otherwise be found again and again), leave the end where it is.
  if (start < 0 || start >= end) {
    if (reportedMusicMatchEnd_ != end) {
      reportedMusicMatchEnd_ = end;
      noteProblem(ProblemKind::kTagOutsideFile, end - 48,
                  u"The MusicMatch tag ending at %lld states offsets outside the file.\r\n", end);
    }
    return false;
  }
  tag.offset = start;
  tag.tagSize = size;
  musicMatchTags.AddCopy(tag);
  audioEnd = tag.offset;
  return true;
}

bool Mp3Analysis::findLyrics3v2(FileWindow& file, int64_t& audioEnd) {
  const int64_t end = audioEnd;
  char sizeField[7] = {};
  if (!HasBytesAt(file, end - 9, "LYRICS200", 9) || !file.readAt(sizeField, 6, end - 15)) {
    return false;
  }
  const char* cursor = sizeField;
  const int32_t size = ParseIntA(cursor);
  const int64_t start = end - 15 - size;
  lyrics3v2Offset = start;
  if (size < 0) return false;  // passed over without a word
  if (start < 0) {
    lyrics3v2Offset = -1;
    if (reportedLyrics3v2End_ != end) {
      reportedLyrics3v2End_ = end;
      noteProblem(ProblemKind::kTagOutsideFile, end - 15,
                  u"The Lyrics3v2 tag ending at %lld states a size of %d bytes, which does not "
                  u"fit in the file.\r\n",
                  end, size);
    }
    return false;
  }
  const uint8_t* content = size > 0 ? file.bytesAt(start, size) : nullptr;
  if (content != nullptr && size >= 11 && std::memcmp(content, "LYRICSBEGIN", 11) == 0) {
    lyrics3v2Text.AssignA(reinterpret_cast<const char*>(content) + 11, size - 11);
    audioEnd = start;
    return true;
  }
  lyrics3v2Text.Clear();
  lyrics3v2Corrupt = true;
  if (reportedLyrics3v2End_ != end) {
    reportedLyrics3v2End_ = end;
    noteProblem(ProblemKind::kLyrics3v2Corrupt, start,
                u"The Lyrics3v2 tag ending at %lld is corrupt.\r\n", end);
  }
  return false;
}

bool Mp3Analysis::findLyrics3v1(FileWindow& file, int64_t& audioEnd) {
  const int64_t end = audioEnd;
  if (!HasBytesAt(file, end - 9, "LYRICSEND", 9)) return false;
  const int64_t windowStart = end - 9 > kLyrics3v1Window ? end - 9 - kLyrics3v1Window : 0;
  const int32_t windowBytes = static_cast<int32_t>(end - 9 - windowStart);
  const uint8_t* bytes = file.bytesAt(windowStart, windowBytes);
  String window;
  if (bytes != nullptr) window.AssignA(reinterpret_cast<const char*>(bytes), windowBytes);
  const int32_t begin = window.FindA("LYRICSBEGIN");
  if (begin < 0) {
    lyrics3v1Text.Clear();
    lyrics3v1Corrupt = true;
    if (reportedLyrics3v1End_ != end) {
      reportedLyrics3v1End_ = end;
      noteProblem(ProblemKind::kLyrics3v1Corrupt, end - 9,
                  u"The Lyrics3v1 tag ending at %lld is corrupt.\r\n", end);
    }
    return false;
  }
  lyrics3v1Offset = windowStart + begin;
  lyrics3v1Text.AssignA(window.data + begin, window.length - begin);
  audioEnd = lyrics3v1Offset;
  return true;
}

bool Mp3Analysis::skipApeTag(FileWindow& file, int64_t at, int64_t& next) {
  ApeTagHeader header;
  if (!file.readAt(header.bytes, 32, at)) {
    next = file.size();  // too short for a header: the walk goes on from the end
    return false;
  }
  next = at;
  if (std::memcmp(header.bytes, "APETAGEX", 8) != 0) return false;
  // The size counts the items and the footer, not the header; taken unsigned, it never moves
  // the walk backwards.
  const int64_t end = at + 32 + header.tagSize();
  if (end > file.size()) {
    noteProblem(ProblemKind::kTagOutsideFile, at,
                u"The APE tag at %lld states a size of %u bytes, which does not fit in the "
                u"file.\r\n",
                at, header.tagSize());
    return false;
  }
  // Only a recognised header is kept: a later "APET" that is not one leaves the tag as it was.
  apeOffset = at;
  apeFooter = header;
  hasApeTag = true;
  next = end;
  return true;
}

bool Mp3Analysis::skipId3v2Tag(FileWindow& file, int64_t at, int64_t& next) {
  MpegTagID3v2 tag;
  tag.offset = at;
  if (!file.readAt(tag.header, 10, at)) {
    next = file.size();  // too short for a header: the walk goes on from the end
    return false;
  }
  next = at;
  // Flags are not consulted: a footer or an extended header does not change the step.
  const int64_t end = at + 10 + tag.size();
  if (end > file.size()) {
    noteProblem(ProblemKind::kTagOutsideFile, at,
                u"The ID3v2 tag at %lld states a size of %d bytes, which does not fit in the "
                u"file.\r\n",
                at, tag.size());
    return false;
  }
  id3v2Tags.AddCopy(tag);
  next = end;
  return true;
}
