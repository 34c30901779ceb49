// The JSON Lines record of an analysed and audited file: every fact of the report as numbers
// and strings, the layout and headers the audit found, its checks, problems and notes, and
// the verdict. Written with nlohmann/json, built without exceptions.
#define JSON_NOEXCEPTION
#include <nlohmann/json.hpp>

#include <cstdio>

#include "analysis/audit.h"
#include "analysis/genre_names.h"
#include "analysis/mp3_analysis.h"
#include "analysis/report_output.h"

namespace {

using Json = nlohmann::ordered_json;

// 16-bit text as UTF-8 ("?" for what UTF-8 cannot hold).
std::string Utf8(const String& text) {
  // ToCodePage fills a byte string with its own length, and the result is built from that length
  // rather than from a terminator.
  String bytes;
  ToCodePage(text.TextW(), text.CountW(), bytes, kCodePageUtf8, "?", /*noBestFit=*/false);
  return std::string(bytes.TextA(), static_cast<size_t>(bytes.length));
}

// Reads a fixed-width tag field of at most max bytes. Tag bytes are widened first and then
// encoded, because raw bytes in another code page would not be valid UTF-8 in the output.
std::string StoredText(const uint8_t* bytes, int32_t max, bool trimBlanks) {
  return Utf8(StoredTextW(bytes, max, trimBlanks));
}

// Shared by JsonRecord and JsonError, so both kinds of record start with the same path keys. A
// reader that must open the file again should prefer path_escaped when it is there.
void AddPath(Json& record, const std::string& pathBytes) {
  record["path"] = DisplayPath(pathBytes);
  // A name that is not UTF-8 keeps its exact bytes in an escaped form as well.
  if (!IsUtf8(pathBytes)) record["path_escaped"] = EscapedPath(pathBytes);
}

// Valid frames × samples ÷ sum of rates, in milliseconds.
int64_t DurationMs(const Mp3Analysis& a) {
  // The sum of rates is the divisor, so a file without any counted rate has the duration 0.
  if (a.sampleRateTotal == 0) return 0;
  // The first operand is a long double, so the whole product is computed in floating point and
  // can't overflow an integer. 100 frames of 1152 samples at 44100 Hz give 100 × 115200 × 1000 ÷
  // 4410000 = 2612.2, which the cast cuts to 2612.
  const long double ms = static_cast<long double>(a.validFrames()) * a.sampleTotal * 1000 /
                         a.sampleRateTotal;
  return static_cast<int64_t>(ms);
}

// The bytes of the signature as they stand in the file, as hex digits.
std::string SignatureText(uint32_t littleEndian) {
  // Eight hex digits and the terminating null. The lowest byte is printed first, so 0x04030201
  // gives "01020304".
  char text[9];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X", littleEndian & 0xFF,
                (littleEndian >> 8) & 0xFF, (littleEndian >> 16) & 0xFF, littleEndian >> 24);
  return text;
}

// The facts that come from the frame walk alone. JsonRecord merges them into the top level of the
// record, so a key added here must not repeat one the record already has.
Json FrameFacts(const Mp3Analysis& a) {
  Json facts;
  facts["duration_ms"] = DurationMs(a);
  facts["frames"] = a.frameCount;
  facts["bad_frames"] = a.badFrameCount;
  facts["valid_frames"] = a.validFrames();
  // A negative offset means that no bad frame was found; both keys are then null rather than
  // absent. Wrapping both branches in Json gives the conditional one common type.
  facts["first_bad_frame_offset"] = a.firstBadFrameOffset >= 0 ? Json(a.firstBadFrameOffset) : Json();
  facts["first_bad_frame_signature"] =
      a.firstBadFrameOffset >= 0 ? Json(SignatureText(a.firstBadFrameSignature)) : Json();
  // The averages divide by the number of valid frames, so without any the three keys are set to
  // null and the record keeps the same set of keys.
  if (a.validFrames() > 0) {
    facts["bit_rate_mode"] = a.minBitRate == a.maxBitRate ? "CBR" : "VBR";
    facts["bit_rate_kbps"] = {{"average", a.bitRateTotal / a.validFrames()},
                              {"min", a.minBitRate},
                              {"max", a.maxBitRate}};
    facts["sample_rate_hz"] = {{"average", a.sampleRateTotal / a.validFrames()},
                               {"min", a.minSampleRate},
                               {"max", a.maxSampleRate}};
  } else {
    facts["bit_rate_mode"] = nullptr;
    facts["bit_rate_kbps"] = nullptr;
    facts["sample_rate_hz"] = nullptr;
  }
  facts["copyright_frames"] = a.copyrightFrames;
  facts["original_frames"] = a.originalFrames;
  facts["crc_frames"] = a.crcFrames;
  facts["version_frames"] = {{"1", a.versionFrames[kMpeg1]},
                             {"2", a.versionFrames[kMpeg2]},
                             {"2.5", a.versionFrames[kMpeg25]}};
  facts["layer_frames"] = {{"1", a.layerFrames[kLayer1]},
                           {"2", a.layerFrames[kLayer2]},
                           {"3", a.layerFrames[kLayer3]}};
  facts["channel_mode_frames"] = {{"stereo", a.channelModeFrames[kStereo]},
                                  {"joint_stereo", a.channelModeFrames[kJointStereo]},
                                  {"dual_channel", a.channelModeFrames[kDualChannel]},
                                  {"mono", a.channelModeFrames[kMono]}};
  // Index 2 is the reserved value of the MPEG emphasis field and has no key here.
  facts["emphasis_frames"] = {{"none", a.emphasisFrames[0]},
                              {"50_15", a.emphasisFrames[1]},
                              {"ccitt", a.emphasisFrames[3]}};
  // Only a positive truncation is passed on; a negative value is written as 0.
  facts["last_frame_truncation"] = a.lastFrameTruncation > 0 ? a.lastFrameTruncation : 0;
  return facts;
}

// The analysis and the audit keep separate lists of tags, and the offset in the file joins them.
// Null means the audit holds no entry for this offset, while an empty array means it has the tag
// but no frames of it.
Json Id3v2Frames(const Mp3Audit& audit, int64_t offset) {
  for (const Mp3Audit::TagFrames& tag : audit.tagFrames) {
    if (tag.offset != offset) continue;
    Json frames = Json::array();
    for (const Id3v2Frame& frame : tag.frames) {
      if (frame.picture) {
        // A braced list becomes an object only when each element is a pair that starts with a
        // string; otherwise nlohmann/json makes an array of it. Keep that shape when adding
        // fields.
        frames.push_back({{"id", frame.id},
                          {"picture_type", frame.pictureType},
                          {"mime_type", frame.mimeType},
                          {"description", frame.text},
                          {"size", frame.pictureBytes}});
      } else {
        frames.push_back({{"id", frame.id}, {"text", frame.text}});
      }
    }
    return frames;
  }
  return nullptr;
}

// Entries are grouped by tag type, not sorted by place in the file; a reader that needs the layout
// sorts them by offset.
Json Tags(const Mp3Analysis& a, const Mp3Audit& audit) {
  Json tags = Json::array();
  for (int32_t i = 0; i < a.id3v1Tags.count; ++i) {
    const MpegTagID3v1& tag = a.id3v1Tags.GetAt(i);
    const uint8_t* b = tag.tagBytes;
    // The fields stand at fixed places after the three bytes "TAG": title at 3, artist at 33,
    // album at 63, year at 93, comment at 97. A genre byte above 191, such as 255, keeps its
    // number and gets an empty name.
    tags.push_back({{"type", "ID3v1"},
                    {"offset", tag.offset},
                    {"size", 128},
                    {"title", StoredText(b + 3, 30, true)},
                    {"artist", StoredText(b + 33, 30, true)},
                    {"album", StoredText(b + 63, 30, true)},
                    {"track", b[126]},
                    {"year", StoredText(b + 93, 4, true)},
                    {"comment", StoredText(b + 97, 28, true)},
                    {"genre", b[127]},
                    {"genre_name", Utf8(GenreNameW(b[127]))}});
  }
  for (int32_t i = 0; i < a.id3v2Tags.count; ++i) {
    const MpegTagID3v2& tag = a.id3v2Tags.GetAt(i);
    // The stated size leaves out the 10 bytes of the tag's header, so they are added: a stated
    // 1000 is written as 1010.
    tags.push_back({{"type", "ID3v2"},
                    {"offset", tag.offset},
                    {"size", tag.size() + 10},
                    {"major_version", tag.header[3]},
                    {"revision", tag.header[4]},
                    {"extended_header", (tag.header[5] & 0x40) != 0},
                    {"experimental", (tag.header[5] & 0x20) != 0},
                    {"frames", Id3v2Frames(audit, tag.offset)}});
  }
  for (int32_t i = 0; i < a.musicMatchTags.count; ++i) {
    const MpegTagMusicMatch& tag = a.musicMatchTags.GetAt(i);
    String version;
    // The version is a field of at most 4 bytes, so the copy is bounded; it is then widened
    // because Utf8 takes 16-bit text.
    version.AssignBoundedA(tag.version, 4);
    version.WidenInPlace();
    tags.push_back({{"type", "MusicMatch"},
                    {"offset", tag.offset},
                    {"size", tag.tagSize},
                    {"version", Utf8(version)}});
  }
  // Lyrics tags have no flag of their own here: empty text means there is no tag.
  if (!a.lyrics3v1Text.IsEmpty()) {
    tags.push_back({{"type", "Lyrics3v1"},
                    {"offset", a.lyrics3v1Offset},
                    {"size", a.lyrics3v1Text.length},
                    {"corrupt", a.lyrics3v1Corrupt}});
  }
  if (!a.lyrics3v2Text.IsEmpty()) {
    tags.push_back({{"type", "Lyrics3v2"},
                    {"offset", a.lyrics3v2Offset},
                    {"size", a.lyrics3v2Text.length},
                    {"corrupt", a.lyrics3v2Corrupt}});
  }
  if (a.hasApeTag) {
    // An APE footer's size counts the items and the footer but not the 32-byte header, which is
    // added here. The cast comes before the addition so that a large stated size is summed in 64
    // bits.
    tags.push_back({{"type", "APE"},
                    {"offset", a.apeOffset},
                    {"size", static_cast<int64_t>(a.apeFooter.tagSize()) + 32},
                    {"version", a.apeFooter.version()},
                    {"items", a.apeFooter.itemCount()}});
  }
  return tags;
}

// Like Lame and Vbri, gives null when the header is absent, so the key is in the record either
// way.
Json Xing(const Mp3Audit& audit) {
  if (!audit.hasXing) return nullptr;
  const XingHeader& x = audit.xing;
  return {{"offset", x.offset}, {"id", x.id},         {"flags", x.flags},
          {"frames", x.frames}, {"bytes", x.bytes},   {"quality", x.quality}};
}

Json Gain(const ReplayGain& gain) {
  return {{"name", gain.name}, {"originator", gain.originator}, {"adjustment_db", gain.decibels()}};
}

Json Lame(const Mp3Audit& audit) {
  if (!audit.hasLame) return nullptr;
  const LameTag& t = audit.lame;
  // The four low bits of encodingFlags are split into booleans: a value of 5 sets nspsytune and
  // nogap_next. One step of MP3 gain is 1.5 dB, so -2 steps are written as -3.0.
  return {{"offset", t.offset},
          {"encoder", StoredText(t.encoder, 9, false)},
          {"revision", t.revision},
          {"bit_rate_method", t.bitRateMethod},
          {"lowpass_hz", t.lowpassHz},
          {"peak", t.peak},
          {"radio_gain", Gain(t.radioGain)},
          {"audiophile_gain", Gain(t.audiophileGain)},
          {"ath_type", t.athType},
          {"nspsytune", (t.encodingFlags & 1) != 0},
          {"safejoint", (t.encodingFlags & 2) != 0},
          {"nogap_next", (t.encodingFlags & 4) != 0},
          {"nogap_previous", (t.encodingFlags & 8) != 0},
          {"bit_rate_kbps", t.bitRate},
          {"delay_start", t.delayStart},
          {"delay_end", t.delayEnd},
          {"noise_shaping", t.noiseShaping},
          {"stereo_mode", t.stereoMode},
          {"unwise_settings", t.unwiseSettings},
          {"source_rate", t.sourceRate},
          {"mp3_gain_db", t.mp3GainSteps * 1.5},
          {"surround", t.surround},
          {"preset", t.preset},
          {"music_length", t.musicLength},
          {"music_crc", t.musicCrc},
          {"tag_crc", t.tagCrc}};
}

Json Vbri(const Mp3Audit& audit) {
  if (!audit.hasVbri) return nullptr;
  const VbriHeader& v = audit.vbri;
  return {{"offset", v.offset},   {"version", v.version}, {"delay", v.delay},
          {"quality", v.quality}, {"bytes", v.bytes},     {"frames", v.frames}};
}

Json Audio(const Mp3Audit& audit) {
  Json audio;
  audio["start"] = audit.audioStart;
  audio["end"] = audit.audioEnd;
  // front() must not be called on an empty list, so a file without frames gets null here.
  audio["first_frame"] = audit.frames.empty() ? Json() : Json(audit.frames.front().offset);
  audio["frames"] = audit.audioFrames;
  return audio;
}

}  // namespace

// The JSON type is the ordered one, so keys are written in the order they are assigned below;
// moving a line changes the output.
std::string JsonRecord(const std::string& pathBytes, const Mp3Analysis& a, const Mp3Audit& audit) {
  Json record;
  AddPath(record, pathBytes);
  record["verdict"] = AuditVerdictName(audit.verdict());
  record["size"] = a.fileSize;
  record.update(FrameFacts(a));
  record["tags"] = Tags(a, audit);
  record["audio"] = Audio(audit);
  record["xing"] = Xing(audit);
  record["lame"] = Lame(audit);
  record["vbri"] = Vbri(audit);
  Json checks = Json::array(), problems = Json::array(), notes = Json::array();
  // A check is listed whether it passed or not, and a failed one goes on to become a problem too:
  // stated 100 and found 98 gives a checks entry with passed false and a problems entry with the
  // text. Results of other roles appear only when they failed.
  for (const AuditResult& r : audit.results) {
    const AuditRole role = AuditKindRole(r.kind);
    if (role == AuditRole::kCheck) {
      checks.push_back({{"check", AuditKindName(r.kind)},
                        {"offset", r.offset},
                        {"stated", r.stated},
                        {"found", r.found},
                        {"passed", !r.failed}});
    }
    if (!r.failed) continue;
    Json entry = {{"kind", AuditKindName(r.kind)}, {"offset", r.offset}, {"text", r.text}};
    (role == AuditRole::kNote ? notes : problems).push_back(std::move(entry));
  }
  record["checks"] = std::move(checks);
  record["problems"] = std::move(problems);
  record["problems_not_listed"] = audit.unlistedProblems;
  record["notes"] = std::move(notes);
  // Every text is UTF-8 by now; replacing is the safety net that keeps the output valid.
  return record.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The record of a file that could not be analysed: the path, the unreadable verdict and the
// reason, with none of the facts. As in JsonRecord, the text is one line without a line end, which
// is left to the caller.
std::string JsonError(const std::string& pathBytes, const std::string& error) {
  Json record;
  AddPath(record, pathBytes);
  record["verdict"] = AuditVerdictName(AuditVerdict::kUnreadable);
  record["error"] = error;
  // The error text is taken as it comes, so it may hold bytes that aren't UTF-8. With
  // JSON_NOEXCEPTION the default strict handler would abort the program on them; this one writes
  // replacement characters.
  return record.dump(-1, ' ', false, Json::error_handler_t::replace);
}
