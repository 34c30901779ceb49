// The audit's own walk over a file: the tags before and after the audio, the first frame that
// the frames after it confirm, every frame after it with the changes, gaps and the truncation
// it finds, and the checks of the headers against what was found. The bytes of the file are
// read once: the CRCs run over them as the walk passes.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "analysis/audit.h"
#include "analysis/byte_fields.h"
#include "analysis/file_window.h"
#include "analysis/id3v2_frames.h"
#include "files/file_error.h"

namespace {

constexpr int32_t kLyrics3v1Window = 5100;
// The music CRC runs over this many bytes at a time (or to the end of the music).
constexpr int64_t kMusicCrcRun = 1 << 16;

bool HasBytesAt(FileWindow& file, int64_t offset, const char* expected, int32_t n) {
  const uint8_t* bytes = file.bytesAt(offset, n);
  return bytes != nullptr && std::memcmp(bytes, expected, static_cast<size_t>(n)) == 0;
}

// The sync-safe size of an ID3v2 header (bytes 6-9), or -1 when a byte has its top bit set.
int64_t SyncSafeSize(const uint8_t* header) {
  int64_t size = 0;
  for (int i = 6; i < 10; ++i) {
    if (header[i] & 0x80) return -1;
    size = size << 7 | header[i];
  }
  return size;
}

// The whole size of an ID3v2 tag whose header or footer is at bytes: header, body and the
// footer of a 2.4 tag that has one; -1 when the bytes are no such header.
int64_t Id3v2TagSize(const uint8_t* bytes) {
  if (bytes[3] == 0xFF || bytes[4] == 0xFF) return -1;
  const int64_t body = SyncSafeSize(bytes);
  if (body < 0) return -1;
  const bool footer = bytes[3] == 4 && (bytes[5] & 0x10) != 0;
  return 10 + body + (footer ? 10 : 0);
}

// Two frames belong to one stream: the same version, layer and sample rate.
bool SameStream(const MpegFrameHeader& a, const MpegFrameHeader& b) {
  return a.version() == b.version() && a.layer() == b.layer() &&
         a.sampleRateIndex() == b.sampleRateIndex();
}

// Side-information bytes of a Layer III frame, which its CRC covers after header bytes 2-3.
int32_t SideInfoBytes(const MpegFrameHeader& frame) {
  const bool mono = frame.channelMode() == kMono;
  return frame.version() == kMpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
}

// A free-format stream: a header with bit-rate index 0 whose bytes 1 and 2 (padding aside)
// come again within the largest frame a free-format stream may have.
bool FreeFormatAt(FileWindow& file, int64_t from, int64_t end) {
  constexpr int64_t kMaxFreeFrame = 8000;
  for (int64_t at = file.find(0xFF, from); at >= 0 && at + 4 <= end; at = file.find(0xFF, at + 1)) {
    MpegFrameHeader header;
    if (!file.readAt(header.bytes, 4, at) || (header.bytes[1] & 0xE0) != 0xE0 ||
        header.version() == kMpegReservedVersion || header.layer() == kLayerReserved ||
        header.bitRateIndex() != 0 || header.sampleRate() <= 0) {
      continue;
    }
    for (int64_t next = file.find(0xFF, at + 4); next >= 0 && next + 4 <= end && next - at <= kMaxFreeFrame;
         next = file.find(0xFF, next + 1)) {
      uint8_t following[4];
      if (file.readAt(following, 4, next) && following[1] == header.bytes[1] &&
          (following[2] & 0xFD) == (header.bytes[2] & 0xFD)) {
        return true;
      }
    }
    return false;
  }
  return false;
}

// True when bytes start with the ASCII text, in any letter case.
bool StartsWithNoCase(const uint8_t* bytes, const char* text) {
  for (; *text != 0; ++bytes, ++text) {
    const auto lower = [](int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
    if (lower(*bytes) != lower(static_cast<uint8_t>(*text))) return false;
  }
  return true;
}

}  // namespace

void Mp3Audit::reset() {
  const bool tagFramesAsked = readTagFrames;
  *this = Mp3Audit();
  readTagFrames = tagFramesAsked;
}

bool Mp3Audit::auditWindow(FileWindow& file) {
  reset();
  fileSize = file.size();
  findLeadingTags(file);
  findTrailingTags(file);
  walkAudio(file);
  if (!file.unchanged()) {
    readResult = file.result();
    return false;
  }
  return true;
}

void Mp3Audit::walkAudio(FileWindow& file) {
  // A RIFF/WAVE file holds MPEG audio only with format tag 0x55; PCM noise may look like
  // frames.
  const uint8_t* riff = file.bytesAt(audioStart, 22);
  if (riff != nullptr && audioEnd - audioStart >= 22 && std::memcmp(riff, "RIFF", 4) == 0 &&
      std::memcmp(riff + 8, "WAVE", 4) == 0 && LittleEndian16(riff + 20) != 0x55) {
    add(AuditKind::kNotMpegRiff, audioStart);
    return;
  }
  const int64_t first = resynchronise(file, audioStart);
  if (first < 0) {
    classifyWithoutFrames(file);
    return;
  }
  if (first > audioStart) add(AuditKind::kJunkBeforeAudio, audioStart, first, first - audioStart);
  walk(file, first);
  checkHeaders(file);
}

void Mp3Audit::findLeadingTags(FileWindow& file) {
  int64_t at = 0;
  for (int32_t id3v2 = 0;;) {
    const uint8_t* bytes = file.bytesAt(at, 10);
    if (bytes == nullptr) break;
    if (std::memcmp(bytes, "ID3", 3) == 0) {
      const int64_t size = Id3v2TagSize(bytes);
      if (size < 0) break;
      if (at + size > file.size()) {
        add(AuditKind::kTagOutsideFile, at, size, file.size() - at);
        break;
      }
      if (++id3v2 > 1) add(AuditKind::kSecondId3v2, at);
      leadingTags.push_back({at, size});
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
  int64_t start = end - itemsAndFooter - (header ? 32 : 0);
  // A header whose flags do not announce it is still the tag's.
  if (!header && start - 32 >= audioStart && HasBytesAt(file, start - 32, "APETAGEX", 8)) {
    header = true;
    start -= 32;
  }
  if (start < audioStart || itemsAndFooter < 32) {
    add(AuditKind::kTagOutsideFile, end - 32, itemsAndFooter, end - audioStart);
    return false;
  }
  // The items: value size, flags, key (NUL-terminated), value.
  int64_t at = end - itemsAndFooter;
  for (uint32_t i = 0; i < items && at + 8 < end - 32; ++i) {
    const uint8_t* item = file.bytesAt(at, 8);
    if (item == nullptr) break;
    const int64_t valueSize = LittleEndian32(item);
    const int32_t keyMax = static_cast<int32_t>(end - 32 - at - 8 < 256 ? end - 32 - at - 8 : 256);
    const uint8_t* key = file.bytesAt(at + 8, keyMax);
    if (key == nullptr) break;
    const void* nul = std::memchr(key, 0, static_cast<size_t>(keyMax));
    if (nul == nullptr) break;
    const int64_t keyLength = static_cast<const uint8_t*>(nul) - key;
    if (keyLength >= 8 && StartsWithNoCase(key, "MP3GAIN_")) hasMp3GainItems = true;
    at += 8 + keyLength + 1 + valueSize;
  }
  trailingTags.push_back({start, end - start});
  end = start;
  return true;
}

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
      if (size > 0 && end - size >= audioStart && HasBytesAt(file, end - size, "ID3", 3)) {
        trailingTags.push_back({end - size, size});
        end -= size;
        continue;
      }
    }
    if (end - 32 >= audioStart && findApeFooter(file, end)) continue;
    char digits[7] = {};
    if (end - 15 >= audioStart && HasBytesAt(file, end - 9, "LYRICS200", 9) &&
        file.readAt(digits, 6, end - 15)) {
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
  audioEnd = end;
  // The last ID3v1 tag is the file's own; each one before it is a copy.
  for (size_t i = 1; i < id3v1Tags.size(); ++i) add(AuditKind::kDuplicateId3v1, id3v1Tags[i].offset);
}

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

bool Mp3Audit::confirmedAt(FileWindow& file, int64_t at, MpegFrameHeader& frame, int32_t chain) {
  if (!frame.readHeaderAt(file, at)) return false;
  MpegFrameHeader current = frame;
  for (int32_t i = 0; i < chain; ++i) {
    const int64_t next = current.offset + current.frameLength();
    if (next == audioEnd) return true;
    MpegFrameHeader following;
    if (next > audioEnd || !following.readHeaderAt(file, next) || !SameStream(current, following)) {
      return false;
    }
    // A frame that the end of the audio cuts off still confirms the one before it.
    if (next + following.frameLength() > audioEnd) return true;
    current = following;
  }
  return true;
}

int64_t Mp3Audit::resynchronise(FileWindow& file, int64_t from) {
  for (;;) {
    const int64_t sync = file.find(0xFF, from);
    if (sync < 0 || sync + 4 > audioEnd) return -1;
    MpegFrameHeader frame;
    // Behind junk, a frame needs two more after it (or the end) to count: a false sync in
    // noise seldom has even one.
    if (confirmedAt(file, sync, frame, 2)) return sync;
    from = sync + 1;
  }
}

void Mp3Audit::walk(FileWindow& file, int64_t first) {
  MpegFrameHeader frame;
  frame.readHeaderAt(file, first);
  firstFrame = frame;
  readHeaders(file, frame);
  MpegFrameHeader previous = frame;
  int64_t at = first;
  for (;;) {
    const int64_t end = at + frame.frameLength();
    if (end > audioEnd) {
      // The end of the audio cuts the last frame: it is no frame, its bytes are missing.
      add(AuditKind::kTruncatedFrame, at, frame.frameLength(), audioEnd - at);
      break;
    }
    MpegFrameHeader next;
    const bool confirmed =
        end == audioEnd || (next.readHeaderAt(file, end) && next.layer() == frame.layer());
    if (confirmed) {
      acceptFrame(file, frame);
      noteChanges(previous, frame);
      previous = frame;
      if (end == audioEnd) break;
      at = end;
      frame = next;
      continue;
    }
    // An ID3v2 tag among the frames is stepped over.
    const uint8_t* tag = file.bytesAt(end, 10);
    const int64_t tagSize = tag != nullptr && std::memcmp(tag, "ID3", 3) == 0 ? Id3v2TagSize(tag) : -1;
    if (tagSize > 0 && end + tagSize <= audioEnd) {
      acceptFrame(file, frame);
      noteChanges(previous, frame);
      previous = frame;
      add(AuditKind::kId3v2InAudio, end, tagSize, tagSize);
      at = end + tagSize;
      if (at == audioEnd) break;
      if (frame.readHeaderAt(file, at)) continue;
      const int64_t again = resynchronise(file, at);
      if (again < 0) {
        add(AuditKind::kJunkAfterAudio, at, 0, audioEnd - at);
        break;
      }
      add(AuditKind::kJunkInAudio, at, 0, again - at);
      at = again;
      frame.readHeaderAt(file, at);
      continue;
    }
    // No frame where this one ends: either this frame is cut short by the next one, which
    // starts inside it, or junk follows it.
    const int64_t again = resynchronise(file, at + 1);
    if (again >= 0 && again < end) {
      add(AuditKind::kJunkInAudio, at, frame.frameLength(), again - at);
    } else {
      acceptFrame(file, frame);
      noteChanges(previous, frame);
      previous = frame;
      if (again < 0) {
        add(AuditKind::kJunkAfterAudio, end, 0, audioEnd - end);
        break;
      }
      add(AuditKind::kJunkInAudio, end, 0, again - end);
    }
    at = again;
    frame.readHeaderAt(file, at);
  }
  if (musicDone_ >= 0) {
    runMusicCrc(file, acceptedEnd_);
    if (acceptedEnd_ < musicEnd_) forkFramesCrc();
    runMusicCrc(file, musicEnd_);
  }
}

void Mp3Audit::forkFramesCrc() {
  if (framesCrcForked_) return;
  // Up to here the music was frames alone: both CRCs are the same so far.
  framesCrcForked_ = true;
  framesCrc_ = musicCrc_;
  framesCrcLeft_ = musicEnd_ - musicDone_;
}

void Mp3Audit::readHeaders(FileWindow& file, const MpegFrameHeader& frame) {
  const int64_t at = XingOffsetIn(frame);
  const uint8_t* stored = file.bytesAt(at, XingHeader::kBytes);
  if (stored != nullptr && xing.decode(stored)) {
    hasXing = true;
    xing.offset = at;
    xing.frameOffset = frame.offset;
    xing.frameLength = frame.frameLength();
    const uint8_t* tag = file.bytesAt(at + XingHeader::kBytes, LameTag::kBytes);
    if (tag != nullptr) {
      lame.decode(tag);
      lame.offset = at + XingHeader::kBytes;
      hasLame = lame.byLame() || lame.looksLikeTag();
    }
    if (hasLame && lame.musicLength != 0) {
      musicStart_ = musicDone_ = frame.offset + frame.frameLength();
      musicEnd_ = frame.offset + lame.musicLength;
      if (musicEnd_ < musicStart_) musicStart_ = musicEnd_ = musicDone_ = -1;
    }
    return;
  }
  const uint8_t* v = file.bytesAt(frame.offset + VbriHeader::kFrameOffset, VbriHeader::kBytes);
  if (v != nullptr && vbri.decode(v)) {
    hasVbri = true;
    vbri.offset = frame.offset + VbriHeader::kFrameOffset;
    vbri.frameOffset = frame.offset;
    vbri.frameLength = frame.frameLength();
  }
}

void Mp3Audit::runMusicCrc(FileWindow& file, int64_t to) {
  if (musicDone_ < 0) return;
  if (to > musicEnd_) to = musicEnd_;
  if (to > file.size()) to = file.size();
  constexpr int32_t kPiece = 1 << 16;
  while (musicDone_ < to) {
    const int32_t n = to - musicDone_ < kPiece ? static_cast<int32_t>(to - musicDone_) : kPiece;
    const uint8_t* bytes = file.bytesAt(musicDone_, n);
    if (bytes == nullptr) return;
    musicCrc_ = LameCrc16(musicCrc_, bytes, n);
    musicDone_ += n;
  }
}

void Mp3Audit::acceptFrame(FileWindow& file, const MpegFrameHeader& frame) {
  const int64_t end = frame.offset + frame.frameLength();
  frames.push_back({frame.offset, frame.frameLength()});
  const bool headerFrame = (hasXing && frame.offset == xing.frameOffset) ||
                           (hasVbri && frame.offset == vbri.frameOffset);
  if (!headerFrame) {
    ++audioFrames;
    const int32_t rate = frame.bitRate();
    if (audioFrames == 1 || rate < minBitRate_) minBitRate_ = rate;
    if (audioFrames == 1 || rate > maxBitRate_) maxBitRate_ = rate;
    if (frame.hasCrc() && frame.layer() == kLayer3) checkFrameCrc(file, frame);
  }
  if (musicDone_ >= 0 && frame.offset >= musicStart_) {
    if (frame.offset > acceptedEnd_) {
      // Junk before this frame: from here on the music CRC and the frames' differ.
      runMusicCrc(file, acceptedEnd_);
      forkFramesCrc();
    }
    // The CRC over the frames alone, once junk made it differ from the music's.
    if (framesCrcForked_) {
      const int64_t n = frame.frameLength() < framesCrcLeft_ ? frame.frameLength() : framesCrcLeft_;
      const uint8_t* bytes = n > 0 ? file.bytesAt(frame.offset, static_cast<int32_t>(n)) : nullptr;
      if (bytes != nullptr) {
        framesCrc_ = LameCrc16(framesCrc_, bytes, n);
        framesCrcLeft_ -= n;
      }
    }
    // The music CRC over the bytes up to here, junk included, in long runs.
    if (end - musicDone_ >= kMusicCrcRun) runMusicCrc(file, end);
  }
  acceptedEnd_ = end;
  if (hasXing) streamBytes = end - xing.frameOffset;
}

void Mp3Audit::checkFrameCrc(FileWindow& file, const MpegFrameHeader& frame) {
  // The CRC covers header bytes 2-3 and the side information after the CRC itself.
  const int32_t side = SideInfoBytes(frame);
  const uint8_t* bytes = file.bytesAt(frame.offset, 6 + side);
  if (bytes == nullptr) return;
  uint32_t crc = FrameCrc16(0xFFFF, bytes + 2, 2);
  crc = FrameCrc16(crc, bytes + 6, side);
  const uint32_t stored = BigEndian16(bytes + 4);
  if (crc != stored) add(AuditKind::kFrameCrc, frame.offset, stored, crc);
}

void Mp3Audit::noteChanges(const MpegFrameHeader& previous, const MpegFrameHeader& frame) {
  if (frame.offset == previous.offset) return;
  if (frame.sampleRate() != previous.sampleRate()) {
    add(AuditKind::kSampleRateChange, frame.offset, previous.sampleRate(), frame.sampleRate());
  }
  if (frame.version() != previous.version()) {
    add(AuditKind::kVersionChange, frame.offset, previous.version(), frame.version());
  }
  if (frame.layer() != previous.layer()) {
    add(AuditKind::kLayerChange, frame.offset, previous.layer(), frame.layer());
  }
}

void Mp3Audit::checkHeaders(FileWindow& file) {
  if (firstFrame.layer() == kLayer2) add(AuditKind::kLayer2Stream, firstFrame.offset);
  if (firstFrame.layer() == kLayer1) add(AuditKind::kLayer1Stream, firstFrame.offset);
  const int64_t lastEnd = frames.empty() ? audioStart : frames.back().offset + frames.back().size;
  if (hasXing) {
    if (xing.statesFrames()) {
      add(AuditKind::kXingFrames, xing.offset + 8, xing.frames, audioFrames,
          xing.frames != static_cast<uint64_t>(audioFrames));
    }
    if (xing.statesBytes()) {
      const int64_t found = lastEnd - xing.frameOffset;
      add(AuditKind::kXingBytes, xing.offset + 12, xing.bytes, found,
          xing.bytes != static_cast<uint64_t>(found));
    }
  }
  if (hasVbri) {
    // Encoders differ on whether the VBRI frame counts itself: either count holds.
    const bool holds = vbri.frames == static_cast<uint64_t>(audioFrames) ||
                       vbri.frames == static_cast<uint64_t>(audioFrames) + 1;
    add(AuditKind::kVbriFrames, vbri.offset + 14, vbri.frames, audioFrames, !holds);
  }
  if (hasLame) {
    // The tag's CRC covers the Xing frame up to the CRC itself, the last two bytes of the tag.
    const int32_t covered = static_cast<int32_t>(lame.offset + 34 - xing.frameOffset);
    const uint8_t* bytes = file.bytesAt(xing.frameOffset, covered);
    if (bytes != nullptr) {
      const uint32_t crc = LameCrc16(0, bytes, covered);
      add(AuditKind::kLameTagCrc, lame.offset + 34, lame.tagCrc, crc, crc != lame.tagCrc);
    }
    if (musicEnd_ > file.size() || (musicEnd_ > lastEnd && musicEnd_ > audioEnd)) {
      add(AuditKind::kMusicLength, lame.offset + 28, lame.musicLength, lastEnd - xing.frameOffset);
    } else if (musicDone_ >= 0 && musicDone_ == musicEnd_) {
      const bool changedByGain = musicCrc_ != lame.musicCrc && hasMp3GainItems;
      add(AuditKind::kMusicCrc, lame.offset + 32, lame.musicCrc, musicCrc_,
          musicCrc_ != lame.musicCrc && !changedByGain);
      if (changedByGain) add(AuditKind::kChangedByMp3Gain, lame.offset + 32, lame.musicCrc, musicCrc_);
    }
  }
  if (audioFrames > 0 && minBitRate_ != maxBitRate_ && !hasXing && !hasVbri) {
    add(AuditKind::kVbrWithoutHeader, firstFrame.offset);
  }
}

bool Mp3Audit::auditFile(const String& path) {
  FileWindow file;
  readResult = file.open(path);
  if (readResult != FileError::kSuccess) return false;
  return auditWindow(file);
}
