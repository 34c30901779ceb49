// The audit's own walk over a file's audio (its tags are set apart first, audit_tags.cpp): the
// first frame that the frames after it confirm, every frame after it with the changes, gaps
// and the truncation it finds, and the checks of the headers against what was found. The
// bytes of the file are read once: the CRCs run over them as the walk passes.
#include <algorithm>
#include <cstring>

#include "analysis/audit.h"
#include "analysis/audit_bytes.h"
#include "analysis/byte_fields.h"
#include "analysis/file_window.h"
#include "files/file_error.h"

using audit_bytes::Id3v2TagSize;

namespace {

// The music CRC runs over this many bytes at a time (or to the end of the music).
constexpr int64_t kMusicCrcRun = 1 << 16;

// The CRC of the bytes [from, to) of file continued from crc; where it stopped (before to when
// the bytes could not be read).
int64_t RunCrc(FileWindow& file, int64_t from, int64_t to, uint32_t& crc) {
  constexpr int32_t kPiece = 1 << 16;
  while (from < to) {
    const int32_t n = to - from < kPiece ? static_cast<int32_t>(to - from) : kPiece;
    const uint8_t* bytes = file.bytesAt(from, n);
    if (bytes == nullptr) break;
    crc = LameCrc16(crc, bytes, n);
    from += n;
  }
  return from;
}

// The header bits that may differ between the frames of one stream and change nothing the
// audit looks at: padding, private bit, mode extension, copyright, original.
constexpr uint32_t kFreeHeaderBits = 0x0200 | 0x0100 | 0x0030 | 0x000C;

uint32_t RepeatKey(const uint8_t* header) {
  return BigEndian32(header) & ~kFreeHeaderBits;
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

}  // namespace

void Mp3Audit::reset() {
  Mp3Audit fresh;
  fresh.readTagFrames = readTagFrames;
  fresh.crcThreads = crcThreads;
  fresh.crcAheadBytes = crcAheadBytes;
  fresh.crcPieceBytes = crcPieceBytes;
  *this = std::move(fresh);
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
  startReadAhead(file, first);
  MpegFrameHeader previous = frame;
  const auto accept = [&] {
    acceptFrame(file, frame);
    noteChanges(previous, frame);
    previous = frame;
  };
  int64_t at = first;
  for (;;) {
    if (RepeatKey(frame.bytes) == repeatKey_) takeRepeats(file, frame, at, previous);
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
      accept();
      if (end == audioEnd) break;
      at = end;
      frame = next;
      continue;
    }
    // An ID3v2 tag among the frames is stepped over.
    const uint8_t* tag = file.bytesAt(end, 10);
    const int64_t tagSize = tag != nullptr && std::memcmp(tag, "ID3", 3) == 0 ? Id3v2TagSize(tag) : -1;
    if (tagSize > 0 && end + tagSize <= audioEnd) {
      accept();
      add(AuditKind::kId3v2InAudio, end, tagSize, tagSize);
      at = end + tagSize;
      if (at == audioEnd) break;
      if (frame.readHeaderAt(file, at)) continue;
      if (!skipJunk(file, at, resynchronise(file, at), frame, at)) break;
      continue;
    }
    // No frame where this one ends: either this frame is cut short by the next one, which
    // starts inside it, or junk follows it.
    const int64_t again = resynchronise(file, at + 1);
    if (again >= 0 && again < end) {
      add(AuditKind::kJunkInAudio, at, frame.frameLength(), again - at);
      at = again;
      frame.readHeaderAt(file, at);
      continue;
    }
    accept();
    if (!skipJunk(file, end, again, frame, at)) break;
  }
  if (musicDone_ >= 0) {
    runMusicCrc(file, acceptedEnd_);
    if (acceptedEnd_ < musicEnd_) forkFramesCrc(file);
    runMusicCrc(file, musicEnd_);
  }
  finishReadAhead(file);
}

bool Mp3Audit::skipJunk(FileWindow& file, int64_t from, int64_t again, MpegFrameHeader& frame,
                        int64_t& at) {
  if (again < 0) {
    add(AuditKind::kJunkAfterAudio, from, 0, audioEnd - from);
    return false;
  }
  add(AuditKind::kJunkInAudio, from, 0, again - from);
  at = again;
  frame.readHeaderAt(file, at);
  return true;
}

void Mp3Audit::forkFramesCrc(FileWindow& file) {
  if (framesCrcForked_) return;
  framesCrcForked_ = true;
  if (crcAhead_) {
    // The music CRC is worked out beside the walk: the frames' one starts over the music up to
    // here on its own.
    framesCrc_ = 0;
    const int64_t done = RunCrc(file, musicStart_, std::min({acceptedEnd_, musicEnd_, file.size()}),
                                framesCrc_);
    framesCrcLeft_ = musicEnd_ - done;
    return;
  }
  // Up to here the music was frames alone: both CRCs are the same so far.
  framesCrc_ = musicCrc_;
  framesCrcLeft_ = musicEnd_ - musicDone_;
}

void Mp3Audit::readHeaders(FileWindow& file, const MpegFrameHeader& frame) {
  const int64_t at = XingOffsetIn(frame);
  const int64_t frameEnd = frame.offset + frame.frameLength();
  const uint8_t* stored = file.bytesAt(at, XingHeader::kBytes);
  // The Xing header's counts, and a LAME tag after the header's every field, lie inside the
  // frame: bytes past a frame too small to hold them are another frame's.
  if (stored != nullptr && at + 16 <= frameEnd && xing.decode(stored)) {
    hasXing = true;
    xing.offset = at;
    xing.frameOffset = frame.offset;
    xing.frameLength = frame.frameLength();
    const int64_t tagAt = at + XingHeader::kBytes;
    const uint8_t* tag =
        tagAt + LameTag::kBytes <= frameEnd ? file.bytesAt(tagAt, LameTag::kBytes) : nullptr;
    if (tag != nullptr) {
      lame.decode(tag);
      lame.offset = tagAt;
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
  if (musicDone_ < 0 || crcAhead_) return;
  to = std::min({to, musicEnd_, file.size()});
  if (musicDone_ < to) musicDone_ = RunCrc(file, musicDone_, to, musicCrc_);
}

void Mp3Audit::startReadAhead(FileWindow& file, int64_t first) {
  if (crcThreads < 1 || crcPieceBytes < 1) return;
  if (musicDone_ < 0) {
    // No music CRC to work out: the helpers only map the pages of the audio ahead of the walk.
    readAhead_ = audioEnd - first >= crcAheadBytes &&
                 file.startReadAhead(first, audioEnd, crcPieceBytes, crcThreads, {});
    return;
  }
  const int64_t to = std::min(musicEnd_, file.size());
  if (to - musicStart_ < crcAheadBytes) return;
  const int64_t pieces = (to - musicStart_ + crcPieceBytes - 1) / crcPieceBytes;
  pieceCrcs_.assign(static_cast<size_t>(pieces), 0);
  crcAhead_ = file.startReadAhead(musicStart_, to, crcPieceBytes, crcThreads,
                                  [this](int64_t piece, const uint8_t* bytes, int64_t n) {
                                    pieceCrcs_[static_cast<size_t>(piece)] = LameCrc16(0, bytes, n);
                                  });
}

void Mp3Audit::finishReadAhead(FileWindow& file) {
  if (readAhead_) {
    readAhead_ = false;
    file.finishReadAhead();
  }
  if (!crcAhead_) return;
  crcAhead_ = false;
  const int64_t to = std::min(musicEnd_, file.size());
  // Unless the file was shortened meanwhile (the window then tells it changed), the CRC of
  // the whole music from those of its pieces.
  if (file.finishReadAhead()) {
    for (size_t piece = 0; piece < pieceCrcs_.size(); ++piece) {
      const int64_t start = musicStart_ + static_cast<int64_t>(piece) * crcPieceBytes;
      musicCrc_ = LameCrc16Joined(musicCrc_, pieceCrcs_[piece], std::min(to - start, crcPieceBytes));
    }
    musicDone_ = to;
  }
  pieceCrcs_.clear();
}

void Mp3Audit::addFrameBytes(int64_t offset, int64_t size, bool headerFrame) {
  if (headerFrame) {
    frames.push_back({offset, size});
    return;
  }
  while (size > 0) {
    int64_t n = std::min(size, kMaxFrameBlock);
    FileBlock* last = frames.empty() ? nullptr : &frames.back();
    const bool lastIsHeader = last != nullptr && ((hasXing && last->offset == xing.frameOffset) ||
                                                  (hasVbri && last->offset == vbri.frameOffset));
    if (last != nullptr && !lastIsHeader && last->offset + last->size == offset &&
        last->size < kMaxFrameBlock) {
      n = std::min(size, kMaxFrameBlock - last->size);
      last->size += n;
    } else {
      frames.push_back({offset, n});
    }
    offset += n;
    size -= n;
  }
}

void Mp3Audit::takeRepeats(FileWindow& file, MpegFrameHeader& frame, int64_t& at,
                           MpegFrameHeader& previous) {
  // Once junk made the frames' music CRC its own, it runs frame by frame; a frame after junk or
  // a tag starts a run of its own.
  if (framesCrcForked_ || at != acceptedEnd_) return;
  const uint8_t* bytes;
  const int64_t held = file.held(at, bytes);
  if (held < 4) return;
  // The same header but for its free bits: valid, of the same length but for the padding, the
  // same bit rate, sample rate, version, layer and protection as the audio frame before it.
  const int32_t slot = frame.layer() == kLayer1 ? 4 : 1;
  const int32_t unpadded = frame.frameLength() - frame.padding() * slot;
  // The CRC of a protected Layer III frame covers its side information, inside the frame.
  const int32_t side = frame.hasCrc() && frame.layer() == kLayer3 ? SideInfoBytes(frame) : -1;
  if (side > 0 && 6 + side > unpadded) return;
  int64_t taken = 0;      // the bytes of the frames taken
  int64_t last = -1;      // where the last one starts, relative to at
  for (;;) {
    const int64_t next = taken + unpadded + ((bytes[taken + 2] & 0x02) != 0 ? slot : 0);
    // The next header confirms this frame when the window holds it whole inside the audio.
    if (next + 4 > held || at + next + 4 > audioEnd || RepeatKey(bytes + next) != repeatKey_) break;
    if (side > 0) checkFrameCrc(bytes + taken, at + taken, side);
    last = taken;
    taken = next;
    ++audioFrames;
  }
  if (last < 0) return;
  addFrameBytes(at, taken, false);
  acceptedEnd_ = at + taken;
  if (hasXing) streamBytes = acceptedEnd_ - xing.frameOffset;
  previous.readHeaderAt(file, at + last);
  at += taken;
  frame.readHeaderAt(file, at);
  if (musicDone_ >= 0 && acceptedEnd_ - musicDone_ >= kMusicCrcRun) runMusicCrc(file, acceptedEnd_);
}

void Mp3Audit::acceptFrame(FileWindow& file, const MpegFrameHeader& frame) {
  const int64_t end = frame.offset + frame.frameLength();
  const bool headerFrame = (hasXing && frame.offset == xing.frameOffset) ||
                           (hasVbri && frame.offset == vbri.frameOffset);
  addFrameBytes(frame.offset, frame.frameLength(), headerFrame);
  repeatKey_ = headerFrame ? 0 : RepeatKey(frame.bytes);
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
      forkFramesCrc(file);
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
  const int32_t side = SideInfoBytes(frame);
  const uint8_t* bytes = file.bytesAt(frame.offset, 6 + side);
  if (bytes != nullptr) checkFrameCrc(bytes, frame.offset, side);
}

void Mp3Audit::checkFrameCrc(const uint8_t* bytes, int64_t offset, int32_t side) {
  // The CRC covers header bytes 2-3 and the side information after the CRC itself.
  uint32_t crc = FrameCrc16(0xFFFF, bytes + 2, 2);
  crc = FrameCrc16(crc, bytes + 6, side);
  const uint32_t stored = BigEndian16(bytes + 4);
  if (crc != stored) add(AuditKind::kFrameCrc, offset, stored, crc);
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
