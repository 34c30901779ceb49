#include "app/source_facts.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/digest.h"
#include "files/file_finder.h"
#include "files/path.h"
#include "files/path_text.h"
#include "platform/file.h"
#include "platform/file_status.h"

namespace {

// A source read from the start in pieces: a file, or bytes in memory.
class Reader {
 public:
  virtual ~Reader() = default;
  // Up to count bytes at offset; the count read (0 at the end), or -1.
  virtual int64_t ReadAt(void* buffer, int64_t count, int64_t offset) = 0;

  bool ReadExactly(void* buffer, int64_t count, int64_t offset) {
    return ReadAt(buffer, count, offset) == count;
  }
  // Adds count bytes from offset to digest; false when they cannot all be read, unless
  // toEnd, when the bytes up to the end of the file do.
  bool DigestRange(Digest64& digest, int64_t offset, int64_t count, bool toEnd = false) {
    std::vector<unsigned char> piece(static_cast<size_t>(count < kPiece ? count : kPiece));
    while (count > 0) {
      const int64_t want = count < kPiece ? count : kPiece;
      const int64_t got = ReadAt(piece.data(), want, offset);
      if (got < 0 || (got < want && !toEnd)) return false;
      digest.Add(piece.data(), static_cast<size_t>(got));
      if (got < want) return true;
      offset += want;
      count -= want;
    }
    return true;
  }

 private:
  static constexpr int64_t kPiece = 1 << 20;
};

// The file's first bytes are read once and kept: the small blocks at its start (a FLAC
// file's metadata, a WAV file's header) then cost one read in all.
class FileReader : public Reader {
 public:
  explicit FileReader(platform::FileHandle file) : file_(file) {}
  int64_t ReadAt(void* buffer, int64_t count, int64_t offset) override {
    if (held_ < 0) {
      // One read: a short one ends the file (a file changing meanwhile fails elsewhere).
      const int64_t got = platform::ReadFileAt(file_, head_, kHeadBytes, 0);
      held_ = got > 0 ? got : 0;
    }
    // Within the head, or past the end of a file shorter than it.
    if (offset + count <= held_ || (held_ < kHeadBytes && offset >= 0)) {
      const int64_t n = offset >= held_ ? 0 : std::min(count, held_ - offset);
      if (n > 0) std::memcpy(buffer, head_ + offset, static_cast<size_t>(n));
      return n;
    }
    return ReadFromFile(buffer, count, offset);
  }

 private:
  // A FLAC file's stream information and comments, without pictures, fit this.
  static constexpr int64_t kHeadBytes = 8192;

  int64_t ReadFromFile(void* buffer, int64_t count, int64_t offset) {
    int64_t done = 0;
    while (done < count) {
      int64_t got = platform::ReadFileAt(file_, static_cast<char*>(buffer) + done, count - done,
                                         offset + done);
      if (got < 0) return -1;
      if (got == 0) break;
      done += got;
    }
    return done;
  }

  platform::FileHandle file_;
  int64_t held_ = -1;  // bytes in head_; -1 before the first read
  unsigned char head_[kHeadBytes];
};

class MemoryReader : public Reader {
 public:
  MemoryReader(const void* bytes, size_t count)
      : bytes_(static_cast<const unsigned char*>(bytes)), count_(count) {}
  int64_t ReadAt(void* buffer, int64_t count, int64_t offset) override {
    if (offset < 0 || static_cast<uint64_t>(offset) >= count_) return 0;
    const uint64_t left = count_ - static_cast<uint64_t>(offset);
    const uint64_t n = static_cast<uint64_t>(count) < left ? static_cast<uint64_t>(count) : left;
    std::memcpy(buffer, bytes_ + offset, static_cast<size_t>(n));
    return static_cast<int64_t>(n);
  }

 private:
  const unsigned char* bytes_;
  size_t count_;
};

uint32_t BigEndian(const unsigned char* b, int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value = value << 8 | b[i];
  return value;
}

uint32_t LittleEndian32(const unsigned char* b) {
  return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}

constexpr int kStreamInfo = 0;
constexpr int kVorbisComment = 4;
constexpr int kPicture = 6;

// A FLAC file's metadata blocks, after an ID3v2 tag some taggers put in front of them.
bool ReadFlac(Reader& reader, SourceFacts& facts) {
  unsigned char head[10];
  int64_t at = 0;
  if (!reader.ReadExactly(head, 4, 0)) return false;
  if (std::memcmp(head, "ID3", 3) == 0) {
    if (!reader.ReadExactly(head, 10, 0)) return false;
    if ((head[6] | head[7] | head[8] | head[9]) & 0x80) return false;
    at = 10 + ((int64_t{head[6]} << 21) | (head[7] << 14) | (head[8] << 7) | head[9]);
    if (head[5] & 0x10) at += 10;  // a footer
    if (!reader.ReadExactly(head, 4, at)) return false;
  }
  if (std::memcmp(head, "fLaC", 4) != 0) return false;
  at += 4;
  Digest64 tags;
  bool streamInfo = false;
  for (bool last = false; !last;) {
    unsigned char block[4];
    if (!reader.ReadExactly(block, 4, at)) return false;
    last = (block[0] & 0x80) != 0;
    const int type = block[0] & 0x7F;
    const int64_t length = BigEndian(block + 1, 3);
    at += 4;
    if (type == kStreamInfo) {
      unsigned char info[34];
      if (length != 34 || !reader.ReadExactly(info, 34, at)) return false;
      streamInfo = true;
      const unsigned char* md5 = info + 18;
      bool stated = false;
      for (int i = 0; i < 16; ++i) stated = stated || md5[i] != 0;
      // A signature of zeros states none: only the decoded audio tells then.
      facts.audio = stated ? "md5:" + HexOf(md5, 16) : std::string();
    } else if (type == kVorbisComment || type == kPicture) {
      tags.AddNumber(static_cast<uint64_t>(type));
      tags.AddNumber(static_cast<uint64_t>(length));
      if (!reader.DigestRange(tags, at, length)) return false;
      unsigned char pictureType[4];
      if (type == kPicture && length >= 4 && reader.ReadExactly(pictureType, 4, at) &&
          BigEndian(pictureType, 4) == 3)
        facts.hasFrontCover = true;
    }
    at += length;
  }
  facts.tagBlocks = tags.value();
  return streamInfo;
}

// A WAV file's chunks: the data chunk's PCM into the audio digest, every other chunk (tags
// among them) into the tag digest.
bool ReadWav(Reader& reader, bool withAudio, SourceFacts& facts) {
  unsigned char head[12];
  if (!reader.ReadExactly(head, 12, 0) || std::memcmp(head, "RIFF", 4) != 0 ||
      std::memcmp(head + 8, "WAVE", 4) != 0)
    return false;
  const int64_t end = 8 + int64_t{LittleEndian32(head + 4)};
  Digest64 tags, pcm;
  bool data = false;
  for (int64_t at = 12; at + 8 <= end;) {
    unsigned char chunk[8];
    if (!reader.ReadExactly(chunk, 8, at)) break;  // a file cut short ends its chunks
    int64_t size = LittleEndian32(chunk + 4);
    at += 8;
    if (std::memcmp(chunk, "data", 4) == 0) {
      data = true;
      // The data a file cut short still holds.
      if (withAudio && !reader.DigestRange(pcm, at, size, /*toEnd=*/true)) return false;
    } else {
      tags.Add(chunk, 8);
      if (!reader.DigestRange(tags, at, size)) break;
    }
    at += size + (size & 1);
  }
  if (!data) return false;
  facts.tagBlocks = tags.value();
  facts.audio = withAudio ? "pcm:" + pcm.Hex() : std::string();
  return true;
}

const char16_t* const kPictureNames[] = {u"cover", u"folder", u"front"};
const char16_t* const kPictureExtensions[] = {u"jpg", u"jpeg", u"png"};

}  // namespace

bool SourceFactsFrom(const void* bytes, size_t count, bool flac, bool withAudio,
                     SourceFacts& facts) {
  MemoryReader reader(bytes, count);
  SourceFacts found;
  if (!(flac ? ReadFlac(reader, found) : ReadWav(reader, withAudio, found))) return false;
  facts = found;
  return true;
}

bool ReadSourceFacts(const String& path, bool flac, bool withAudio, SourceFacts& facts) {
  const String system = PathUtf8(path);
  platform::FileHandle file = platform::OpenToRead(system.TextA());
  if (file == platform::kNoFile) return false;
  SourceFacts found;
  platform::FileStatus status;
  bool read = platform::StatusOfFile(file, &status) && status.regular;
  if (read) {
    FileReader reader(file);
    read = flac ? ReadFlac(reader, found) : ReadWav(reader, withAudio, found);
  }
  platform::CloseFile(file);
  if (!read) return false;
  found.size = status.size;
  found.time = status.modifiedNanos;
  facts = found;
  return true;
}

FolderPicture FindFolderPicture(const String& folder) {
  FolderPicture best;
  int bestRank = 1 << 30;
  FileFinder finder(/*utcTimes=*/true);
  finder.setNamesOnly(true);  // the one picture taken is measured after
  FileInfoW entry;
  for (bool found = finder.findFirst(JoinPathW(folder, String(u"*.*")), entry); found;
       found = finder.findNext(entry)) {
    if (entry.isFolder()) continue;
    const int32_t dot = ExtensionStart(entry.name);
    if (dot <= 0) continue;
    String stem = entry.name.SubstringW(0, dot);
    String extension = entry.name.SubstringW(dot + 1, entry.name.CountW() - dot - 1);
    for (int n = 0; n < 3; ++n) {
      for (int e = 0; e < 3; ++e) {
        const int rank = n * 3 + e;
        if (rank >= bestRank || !stem.EqualsNoCaseW(kPictureNames[n]) ||
            !extension.EqualsNoCaseW(kPictureExtensions[e]))
          continue;
        bestRank = rank;
        best.path = JoinPathW(folder, entry.name);
        best.mimeType = e == 2 ? "image/png" : "image/jpeg";
      }
    }
  }
  if (best.path.IsEmpty()) return best;
  platform::FileStatus status;
  if (!platform::StatusOfPath(PathUtf8(best.path).TextA(), &status) || !status.regular)
    return FolderPicture();
  best.size = status.size;
  best.time = status.modifiedNanos;
  return best;
}

std::string TagsDigest(const SourceFacts& facts, const FolderPicture& picture, int tagVersion) {
  Digest64 digest;
  digest.AddNumber(facts.tagBlocks);
  digest.AddNumber(static_cast<uint64_t>(tagVersion));
  if (!facts.hasFrontCover && !picture.path.IsEmpty()) {
    // The picture by its name, size and time: reading every cover on every run would cost
    // more than the rest of a re-run together.
    const String name = PathUtf8(NameOf(picture.path));
    digest.Add(name.data, static_cast<size_t>(name.length));
    digest.AddNumber(static_cast<uint64_t>(picture.size));
    digest.AddNumber(static_cast<uint64_t>(picture.time));
  }
  return digest.Hex();
}
