/*
 * Turns the audit of an MP3 file into a plan for a repaired copy: the byte ranges to keep, in
 * order, and new bytes for the Xing frame. The plan is refused first if a failed result is one the
 * new layout cannot mend. Then tags and frames are listed, and last the Xing frame is copied and
 * patched, its tag CRC after everything that CRC covers. Nothing is written to a file here.
 */
#include "analysis/mp3_repair.h"

#include "analysis/file_window.h"
#include "analysis/stream_headers.h"

namespace {

// Stores the low n bytes of value from the last place back to at, so 0x1234 with n = 2 gives 12
// 34. The string must already reach at + n.
void StoreBigEndian(std::string& bytes, int64_t at, uint32_t value, int32_t n) {
  for (int32_t i = n - 1; i >= 0; --i, value >>= 8) {
    bytes[static_cast<size_t>(at + i)] = static_cast<char>(value & 0xFF);
  }
}

// True when the repair of the layout mends the result.
bool Mended(const Mp3Audit& audit, const AuditResult& r) {
  switch (r.kind) {
    case AuditKind::kJunkBeforeAudio:
    case AuditKind::kJunkInAudio:
    case AuditKind::kJunkAfterAudio:
    case AuditKind::kTruncatedFrame:
    case AuditKind::kDuplicateId3v1:
    case AuditKind::kXingFrames:
    case AuditKind::kXingBytes:
    case AuditKind::kLameTagCrc:
    case AuditKind::kMusicLength:
      return true;
    case AuditKind::kMusicCrc:
      // Only junk among the frames made it fail: over the frames alone it holds.
      return audit.framesMusicCrc() == audit.lame.musicCrc;
    // A failed kind not named above refuses the whole repair, so a new kind must be added here on
    // purpose.
    default:
      return false;
  }
}

std::string Plural(int64_t n, const char* what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

}  // namespace

RepairPlan PlanRepair(const Mp3Audit& audit, FileWindow& file) {
  RepairPlan plan;
  if (audit.verdict() == AuditVerdict::kClean) return plan;
  for (const AuditResult& r : audit.results) {
    // Notes do not block a repair. The loop goes on after a refusal so that actions names each
    // result that blocks it.
    if (!r.failed || AuditKindRole(r.kind) == AuditRole::kNote || Mended(audit, r)) continue;
    plan.outcome = RepairPlan::kRefused;
    plan.actions.push_back(r.text);
  }
  // Unlisted problems may be of a kind that cannot be mended, and nothing here can tell.
  if (audit.unlistedProblems > 0) {
    plan.outcome = RepairPlan::kRefused;
    plan.actions.push_back("more problems than are listed");
  }
  if (plan.outcome == RepairPlan::kRefused || audit.frames.empty()) {
    plan.outcome = RepairPlan::kRefused;
    return plan;
  }
  plan.outcome = RepairPlan::kRepair;

  int64_t junk = 0, truncated = 0;
  for (const AuditResult& r : audit.results) {
    if (r.kind == AuditKind::kJunkBeforeAudio || r.kind == AuditKind::kJunkInAudio ||
        r.kind == AuditKind::kJunkAfterAudio) {
      junk += r.found;
    }
    if (r.kind == AuditKind::kTruncatedFrame) truncated = r.found;
  }
  if (junk > 0) plan.actions.push_back("removed " + Plural(junk, "byte") + " of junk");
  if (truncated > 0) {
    plan.actions.push_back("removed the truncated last frame (" + Plural(truncated, "byte") + ")");
  }
  if (audit.id3v1Tags.size() > 1) {
    plan.actions.push_back("removed " + Plural(static_cast<int64_t>(audit.id3v1Tags.size()) - 1,
                                               "duplicate ID3v1 tag"));
  }

  // The tags before the audio, the frames, then the tags after it in file order, without the
  // copies of the ID3v1 tag (each one but the last).
  for (const FileBlock& tag : audit.leadingTags) plan.pieces.push_back(tag);
  int64_t streamBytes = 0;
  for (const FileBlock& frame : audit.frames) {
    plan.pieces.push_back(frame);
    // Frames before the Xing frame are kept in the copy but stay out of its byte count.
    if (!audit.hasXing || frame.offset >= audit.xing.frameOffset) streamBytes += frame.size;
  }
  for (auto tag = audit.trailingTags.rbegin(); tag != audit.trailingTags.rend(); ++tag) {
    bool copy = false;
    for (size_t i = 1; i < audit.id3v1Tags.size(); ++i) copy |= audit.id3v1Tags[i].offset == tag->offset;
    if (!copy) plan.pieces.push_back(*tag);
  }

  // Without a Xing header the list of pieces is the whole repair, and patchOffset stays -1.
  if (!audit.hasXing) return plan;
  const XingHeader& xing = audit.xing;
  const uint8_t* stored = file.bytesAt(xing.frameOffset, xing.frameLength);
  if (stored == nullptr) {
    plan.outcome = RepairPlan::kRefused;
    // Replaces the actions gathered so far, since none of them will be carried out.
    plan.actions = {"the file could not be read again"};
    return plan;
  }
  plan.patchOffset = xing.frameOffset;
  plan.patch.assign(reinterpret_cast<const char*>(stored), static_cast<size_t>(xing.frameLength));
  // File offsets become offsets in the patch: a header at 4132 in a frame at 4096 gives 36.
  const int64_t at = xing.offset - xing.frameOffset;
  // The counts LAME writes: the frames without the Xing frame, the bytes with it.
  if (xing.statesFrames()) StoreBigEndian(plan.patch, at + 8, static_cast<uint32_t>(audit.audioFrames), 4);
  if (xing.statesBytes()) StoreBigEndian(plan.patch, at + 12, static_cast<uint32_t>(streamBytes), 4);
  plan.actions.push_back("wrote the Xing header's counts (" + Plural(audit.audioFrames, "frame") +
                         ", " + Plural(streamBytes, "byte") + ")");
  if (!audit.hasLame) return plan;
  const int64_t lame = audit.lame.offset - xing.frameOffset;
  // A stored music length of 0 is left as it is, along with the music CRC, and the frames are not
  // read.
  if (audit.lame.musicLength != 0) {
    uint32_t crc = 0;
    for (const FileBlock& frame : audit.frames) {
      // The music CRC starts after the Xing frame, though streamBytes includes that frame. It runs
      // on from frame to frame, so the junk between them has no part in it.
      if (frame.offset <= xing.frameOffset) continue;
      const uint8_t* bytes = file.bytesAt(frame.offset, static_cast<int32_t>(frame.size));
      if (bytes == nullptr) {
        plan.outcome = RepairPlan::kRefused;
        plan.actions = {"the file could not be read again"};
        return plan;
      }
      crc = LameCrc16(crc, bytes, frame.size);
    }
    StoreBigEndian(plan.patch, lame + 28, static_cast<uint32_t>(streamBytes), 4);
    // Music MP3Gain changed keeps the CRC it had, which tells so.
    if (!audit.has(AuditKind::kChangedByMp3Gain)) StoreBigEndian(plan.patch, lame + 32, crc, 2);
  }
  // Must follow every other store, as it covers the patch from its first byte up to the CRC field.
  // With the tag at 156 it covers bytes 0 to 189 and goes into 190 and 191.
  const uint32_t tagCrc = LameCrc16(0, reinterpret_cast<const uint8_t*>(plan.patch.data()), lame + 34);
  StoreBigEndian(plan.patch, lame + 34, tagCrc, 2);
  plan.actions.push_back("recomputed the LAME tag's CRCs");
  return plan;
}
