/*
 * Turns what was found in an MP3 file into texts, a verdict and one-line records. Mp3Audit::add
 * looks up the kind in a table, which gives its role and its wording, and stores the finished
 * result; has and verdict read that list afterwards. CheckRecords then writes the failed results
 * other than notes, with the path in a form that keeps control characters out of the record. The
 * path functions share one step, taking the bytes one UTF-8 sequence at a time. The table is
 * indexed by the kind's number, so its order must follow the enum.
 */
#include "analysis/audit.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <iterator>

#include "analysis/mpeg_frame_header.h"
#include "platform/utf8.h"

namespace {

// Which values a kind's text shows, in the order of its format.
enum class Shows { kNothing, kFound, kStatedFound, kFoundStated, kMissingOfStated, kVersions, kLayers };

// The format and shows belong together: shows decides how many arguments TextOf passes, of which
// type and in which order. The compiler does not check this, as the warning is turned off around
// TextOf, so change both at once.
struct AuditKindInfo {
  const char* name;
  AuditRole role;
  const char* format;
  Shows shows;
};

// In the order of AuditKind.
constexpr AuditKindInfo kAuditKinds[] = {
    {"xing_frames", AuditRole::kCheck, "the Xing header states %" PRId64 " frames; %" PRId64 " were found", Shows::kStatedFound},
    {"xing_bytes", AuditRole::kCheck, "the Xing header states %" PRId64 " bytes; %" PRId64 " were found", Shows::kStatedFound},
    {"vbri_frames", AuditRole::kCheck, "the VBRI header states %" PRId64 " frames; %" PRId64 " were found", Shows::kStatedFound},
    {"lame_tag_crc", AuditRole::kCheck, "the LAME tag's CRC is %04" PRIX64 "; the tag gives %04" PRIX64, Shows::kStatedFound},
    {"music_crc", AuditRole::kCheck, "the LAME tag's music CRC is %04" PRIX64 "; the music gives %04" PRIX64, Shows::kStatedFound},
    {"music_length", AuditRole::kCheck, "the LAME tag states %" PRId64 " bytes of music; the audio ends after %" PRId64, Shows::kStatedFound},
    {"frame_crc", AuditRole::kCheck, "the frame's CRC is %04" PRIX64 "; the frame gives %04" PRIX64, Shows::kStatedFound},
    {"not_mpeg_riff", AuditRole::kNotMpeg, "not MPEG audio: RIFF/WAVE file", Shows::kNothing},
    {"not_mpeg_flac", AuditRole::kNotMpeg, "not MPEG audio: FLAC file", Shows::kNothing},
    {"not_mpeg_ogg", AuditRole::kNotMpeg, "not MPEG audio: Ogg file", Shows::kNothing},
    {"not_mpeg", AuditRole::kNotMpeg, "not MPEG audio: no MPEG audio frame found", Shows::kNothing},
    {"layer_1_stream", AuditRole::kNotMpeg, "not MP3: Layer I stream", Shows::kNothing},
    {"layer_2_stream", AuditRole::kNotMpeg, "not MP3: Layer II stream", Shows::kNothing},
    {"no_audio", AuditRole::kProblem, "no audio frame", Shows::kNothing},
    {"junk_before_audio", AuditRole::kProblem, "%" PRId64 " bytes of junk before the first frame at %" PRId64, Shows::kFoundStated},
    {"junk_in_audio", AuditRole::kProblem, "%" PRId64 " bytes of junk among the frames", Shows::kFound},
    {"junk_after_audio", AuditRole::kProblem, "%" PRId64 " bytes of junk after the last frame", Shows::kFound},
    {"truncated_frame", AuditRole::kProblem, "the last frame is truncated: %" PRId64 " of its %" PRId64 " bytes are missing", Shows::kMissingOfStated},
    {"sample_rate_change", AuditRole::kProblem, "sample rate change (%" PRId64 " \xE2\x86\x92 %" PRId64 " Hz)", Shows::kStatedFound},
    {"version_change", AuditRole::kProblem, "MPEG version change (%s \xE2\x86\x92 %s)", Shows::kVersions},
    {"layer_change", AuditRole::kProblem, "MPEG layer change (%s \xE2\x86\x92 %s)", Shows::kLayers},
    {"duplicate_id3v1", AuditRole::kProblem, "duplicate ID3v1 tag", Shows::kNothing},
    {"second_id3v2", AuditRole::kProblem, "second ID3v2 tag", Shows::kNothing},
    {"id3v2_in_audio", AuditRole::kProblem, "ID3v2 tag among the frames", Shows::kNothing},
    {"tag_outside_file", AuditRole::kProblem, "a tag states %" PRId64 " bytes; %" PRId64 " are left in the file", Shows::kStatedFound},
    {"vbr_without_header", AuditRole::kProblem, "the bit rate varies, but the stream has no VBR header", Shows::kNothing},
    {"free_format", AuditRole::kNote, "free-format stream: its frames are not checked", Shows::kNothing},
    {"changed_by_mp3gain", AuditRole::kNote, "music changed by MP3Gain", Shows::kNothing},
};
// Checks the number of entries only. Two entries in the wrong order still compile and give each
// other's name, role and text.
static_assert(std::size(kAuditKinds) == static_cast<size_t>(AuditKind::kCount),
              "one entry for each audit kind");

constexpr const char* kVerdictNames[] = {"clean", "problems", "unreadable", "not_mpeg"};
// Relies on kNotMpeg being the last verdict. A verdict added after it would not be noticed here
// and would index past the names.
static_assert(std::size(kVerdictNames) == static_cast<size_t>(AuditVerdict::kNotMpeg) + 1,
              "one name for each verdict");

const AuditKindInfo& InfoOf(AuditKind kind) {
  return kAuditKinds[static_cast<int32_t>(kind)];
}

// Declared apart from its definition because GCC does not accept the attribute in this position on
// a definition. It lets the compiler check the arguments against the format.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

std::string Utf8Of(const char16_t* text) {
  std::string bytes;
  for (; *text != 0; ++text) bytes += static_cast<char>(*text);  // the names are ASCII
  return bytes;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// The meaning of stated and found depends on the kind. For a change in the stream, stated is the
// value before and found the one after: 44100 and 48000 give "44100 → 48000 Hz".
std::string TextOf(const AuditResult& r) {
  const AuditKindInfo& info = InfoOf(r.kind);
  char buffer[256];
  switch (info.shows) {
    case Shows::kNothing:
      // The format is returned without being formatted, so a percent sign in such an entry would
      // appear exactly as written.
      return info.format;
    case Shows::kFound:
      std::snprintf(buffer, sizeof buffer, info.format, r.found);
      break;
    case Shows::kStatedFound:
      std::snprintf(buffer, sizeof buffer, info.format, r.stated, r.found);
      break;
    case Shows::kFoundStated:
      // Here found is the number of junk bytes and stated the position of the first frame, and the
      // sentence names them in that order.
      std::snprintf(buffer, sizeof buffer, info.format, r.found, r.stated);
      break;
    case Shows::kMissingOfStated:
      // A frame of 417 bytes with 300 present reads "117 of its 417 bytes are missing".
      std::snprintf(buffer, sizeof buffer, info.format, r.stated - r.found, r.stated);
      break;
    case Shows::kVersions:
      // The values are codes to look up, not numbers to show. The temporary strings live until the
      // call ends, so their c_str() pointers stay valid for it.
      std::snprintf(buffer, sizeof buffer, info.format,
                    Utf8Of(VersionNameW(static_cast<int32_t>(r.stated))).c_str(),
                    Utf8Of(VersionNameW(static_cast<int32_t>(r.found))).c_str());
      break;
    case Shows::kLayers:
      std::snprintf(buffer, sizeof buffer, info.format,
                    Utf8Of(LayerNameW(static_cast<int32_t>(r.stated))).c_str(),
                    Utf8Of(LayerNameW(static_cast<int32_t>(r.found))).c_str());
      break;
  }
  return buffer;
}
#pragma GCC diagnostic pop

// The length of the UTF-8 sequence at bytes[i], or 0 when none starts there.
size_t Utf8SequenceAt(const std::string& bytes, size_t i) {
  char32_t code;
  return static_cast<size_t>(
      platform::DecodeUtf8(reinterpret_cast<const uint8_t*>(bytes.data()) + i,
                           static_cast<int32_t>(bytes.size() - i), code));
}

}  // namespace

const char* AuditKindName(AuditKind kind) {
  return InfoOf(kind).name;
}

AuditRole AuditKindRole(AuditKind kind) {
  return InfoOf(kind).role;
}

const char* AuditVerdictName(AuditVerdict verdict) {
  return kVerdictNames[static_cast<int32_t>(verdict)];
}

void Mp3Audit::add(AuditKind kind, int64_t offset, int64_t stated, int64_t found, bool failed) {
  const AuditRole role = AuditKindRole(kind);
  // Only failed checks and problems count towards the limit. Passed checks, notes and not-MPEG
  // results are stored however many there are.
  if (failed && (role == AuditRole::kProblem || role == AuditRole::kCheck)) {
    if (listedProblems_ >= kMaxListedProblems) {
      ++unlistedProblems;
      return;
    }
    ++listedProblems_;
  }
  AuditResult result{kind, offset, stated, found, failed, {}};
  // The text is made last because TextOf reads the other members of the result.
  result.text = TextOf(result);
  results.push_back(std::move(result));
}

// A check that passed is in the list too, with failed false, and must not count.
bool Mp3Audit::has(AuditRole role) const {
  for (const AuditResult& result : results) {
    if (result.failed && AuditKindRole(result.kind) == role) return true;
  }
  return false;
}

// Searches the stored results only, so a kind whose failures all came after the limit was reached
// gives false.
bool Mp3Audit::has(AuditKind kind) const {
  for (const AuditResult& result : results) {
    if (result.failed && result.kind == kind) return true;
  }
  return false;
}

// Not being MPEG outranks the problems found beside it. Notes do not affect the verdict, so a file
// with nothing but notes is clean. The unreadable verdict does not come from here.
AuditVerdict Mp3Audit::verdict() const {
  if (has(AuditRole::kNotMpeg)) return AuditVerdict::kNotMpeg;
  if (has(AuditRole::kCheck) || has(AuditRole::kProblem)) return AuditVerdict::kProblems;
  return AuditVerdict::kClean;
}

bool IsUtf8(const std::string& bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const size_t n = Utf8SequenceAt(bytes, i);
    // A length of 0 must end the loop, as i would no longer advance. An empty text counts as
    // UTF-8.
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// Each byte that starts no valid sequence becomes one U+FFFD, so the result is for showing only:
// different paths can give the same text.
std::string DisplayPath(const std::string& pathBytes) {
  std::string text;
  for (size_t i = 0; i < pathBytes.size();) {
    const size_t n = Utf8SequenceAt(pathBytes, i);
    if (n == 0) {
      text += "\xEF\xBF\xBD";
      ++i;
    } else {
      text.append(pathBytes, i, n);
      i += n;
    }
  }
  return text;
}

std::string EscapedPath(const std::string& pathBytes) {
  std::string text;
  for (size_t i = 0; i < pathBytes.size();) {
    const size_t n = Utf8SequenceAt(pathBytes, i);
    const auto lead = static_cast<uint8_t>(pathBytes[i]);
    // The percent sign is escaped as well, so that UnescapedPath can undo the result: a name
    // holding "%41" becomes "%2541" and does not come back as "A".
    if (n == 0 || lead < 0x20 || lead == 0x7F || lead == '%') {
      text += Printf("%%%02X", lead);
      ++i;
    } else {
      text.append(pathBytes, i, n);
      i += n;
    }
  }
  return text;
}

std::string UnescapedPath(const std::string& text) {
  const auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    // Accepts only the upper-case digits that EscapedPath writes. Anything else after a percent
    // sign, or fewer than two characters left, is copied unchanged: "%0a" and a final "%4" stay as
    // they are.
    if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      bytes += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
      i += 2;
    } else {
      bytes += text[i];
    }
  }
  return bytes;
}

// A plain path keeps its percent signs; they are escaped only when something else in the path
// needs it. "100%.mp3" is returned unchanged, while the same name with a line feed before the dot
// becomes "100%25%0A.mp3".
std::string CheckPath(const std::string& pathBytes) {
  bool plain = IsUtf8(pathBytes);
  // The cast is needed where char is signed: bytes from 0x80 up would be negative and fail the
  // comparison.
  for (char c : pathBytes) plain = plain && static_cast<uint8_t>(c) >= 0x20 && c != 0x7F;
  return plain ? pathBytes : EscapedPath(pathBytes);
}

// A record reads like "a.mp3: 0: no audio frame" followed by end. As CheckPath escapes control
// characters, an end such as a line feed or a zero byte cannot occur inside the path.
std::string CheckRecords(const std::string& pathBytes, const Mp3Audit& audit, char end) {
  std::string records;
  const std::string path = CheckPath(pathBytes);
  for (const AuditResult& result : audit.results) {
    if (!result.failed || AuditKindRole(result.kind) == AuditRole::kNote) continue;
    records += path + ": " + std::to_string(result.offset) + ": " + result.text + end;
  }
  if (audit.unlistedProblems > 0) {
    // The dash takes the place of the offset, since this line stands for problems at several
    // positions.
    records += path + ": -: " + std::to_string(audit.unlistedProblems) +
               " more problems, not listed" + end;
  }
  return records;
}

// Has the same three parts as the records of CheckRecords, with a dash for the offset, so both can
// be read in the same way.
std::string UnreadableRecord(const std::string& pathBytes, const std::string& error, char end) {
  return CheckPath(pathBytes) + ": -: cannot be read: " + error + end;
}
