// The JSON Lines record of an analysed file: every fact of the report as numbers and strings,
// the integrity checks and the problems. Written with nlohmann/json, built without exceptions.
#define JSON_NOEXCEPTION
#include <nlohmann/json.hpp>

#include "analysis/audit.h"
#include "analysis/byte_fields.h"
#include "analysis/genre_names.h"
#include "analysis/mp3_analysis.h"
#include "analysis/report_output.h"

namespace {

using Json = nlohmann::ordered_json;

// 16-bit text as UTF-8 ("?" for what UTF-8 cannot hold).
std::string Utf8(const String& text) {
  String bytes;
  ToCodePage(text.TextW(), text.CountW(), bytes, kCodePageUtf8, "?", /*noBestFit=*/false);
  return std::string(bytes.TextA(), static_cast<size_t>(bytes.length));
}

std::string StoredText(const uint8_t* bytes, int32_t max, bool trimBlanks) {
  return Utf8(StoredTextW(bytes, max, trimBlanks));
}

void AddPath(Json& record, const std::string& pathBytes) {
  record["path"] = DisplayPath(pathBytes);
  // A name that is not UTF-8 keeps its exact bytes in an escaped form as well.
  if (!IsUtf8(pathBytes)) record["path_escaped"] = EscapedPath(pathBytes);
}

Json FrameFacts(const Mp3Analysis& a) {
  Json facts;
  facts["duration_seconds"] = a.durationSeconds;
  facts["frames"] = a.frameCount;
  facts["bad_frames"] = a.badFrameCount;
  facts["valid_frames"] = a.validFrames();
  facts["first_bad_frame_offset"] = a.firstBadFrameOffset >= 0 ? Json(a.firstBadFrameOffset) : Json();
  facts["first_bad_frame_signature"] =
      a.firstBadFrameOffset >= 0 ? Json(a.firstBadFrameSignature) : Json();
  if (a.validFrames() > 0) {
    facts["bit_rate_mode"] = a.minBitRate == a.maxBitRate ? "CBR" : "VBR";
    facts["bit_rate_kbps"] = {{"average", a.bitRateTotal / a.validFrames()},
                              {"min", a.minBitRate},
                              {"max", a.maxBitRate}};
    facts["sample_rate_hz"] = {
        {"average", static_cast<double>(a.sampleRateTotal) / a.validFrames()},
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
  facts["emphasis_frames"] = {{"none", a.emphasisFrames[0]},
                              {"50_15", a.emphasisFrames[1]},
                              {"ccitt", a.emphasisFrames[3]}};
  facts["last_frame_truncation"] = a.lastFrameTruncation > 0 ? a.lastFrameTruncation : 0;
  return facts;
}

Json Tags(const Mp3Analysis& a) {
  Json tags = Json::array();
  for (int32_t i = 0; i < a.id3v1Tags.count; ++i) {
    const MpegTagID3v1& tag = a.id3v1Tags.GetAt(i);
    const uint8_t* b = tag.tagBytes;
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
    tags.push_back({{"type", "ID3v2"},
                    {"offset", tag.offset},
                    {"size", tag.size() + 10},
                    {"major_version", tag.header[3]},
                    {"revision", tag.header[4]},
                    {"extended_header", (tag.header[5] & 0x40) != 0},
                    {"experimental", (tag.header[5] & 0x20) != 0}});
  }
  for (int32_t i = 0; i < a.musicMatchTags.count; ++i) {
    const MpegTagMusicMatch& tag = a.musicMatchTags.GetAt(i);
    String version;
    version.AssignBoundedA(tag.version, 4);
    version.WidenInPlace();
    tags.push_back({{"type", "MusicMatch"},
                    {"offset", tag.offset},
                    {"size", tag.tagSize},
                    {"version", Utf8(version)}});
  }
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
    tags.push_back({{"type", "APE"},
                    {"offset", a.apeOffset},
                    {"size", static_cast<int64_t>(a.apeFooter.tagSize()) + 32},
                    {"version", a.apeFooter.version()},
                    {"items", a.apeFooter.itemCount()}});
  }
  return tags;
}

Json Xing(const Mp3Analysis& a) {
  if (!a.hasXingHeader) return nullptr;
  const uint8_t* x = a.xingHeader;
  return {{"offset", a.xingOffset},
          {"id", std::string(reinterpret_cast<const char*>(x), 4)},
          {"flags", BigEndian32(x + 4)},
          {"frames", BigEndian32(x + 8)},
          {"bytes", BigEndian32(x + 12)},
          {"quality", BigEndian32(x + 116)}};
}

Json Gain(uint32_t word) {
  // Bits 15-13 name, 12-10 originator, 9 sign (1 = negative), 8-0 tenths of a dB.
  const double adjustment = (word & 0x1FF) * 0.1;
  return {{"name", (word >> 13) & 7},
          {"originator", (word >> 10) & 7},
          {"adjustment_db", (word & 0x200) ? -adjustment : adjustment}};
}

Json Lame(const Mp3Analysis& a) {
  if (!a.hasLameTag) return nullptr;
  const uint8_t* t = a.lameTag;
  return {{"offset", a.lameOffset},
          {"encoder", StoredText(t, 9, false)},
          {"revision", t[9] >> 4},
          {"bit_rate_method", t[9] & 15},
          {"lowpass_hz", t[10] * 100},
          {"peak", BigEndian32(t + 11)},
          {"radio_gain", Gain(BigEndian16(t + 15))},
          {"audiophile_gain", Gain(BigEndian16(t + 17))},
          {"ath_type", t[19] & 15},
          {"nspsytune", (t[19] & 0x10) != 0},
          {"safejoint", (t[19] & 0x20) != 0},
          {"nogap_next", (t[19] & 0x40) != 0},
          {"nogap_previous", (t[19] & 0x80) != 0},
          {"bit_rate_kbps", t[20]},
          {"delay_start", t[21] * 16 + (t[22] >> 4)},
          {"delay_end", (t[22] & 15) * 256 + t[23]},
          {"noise_shaping", t[24] & 3},
          {"stereo_mode", (t[24] >> 2) & 7},
          {"unwise_settings", (t[24] & 0x20) != 0},
          {"source_rate", t[24] >> 6},
          {"mp3_gain_db", static_cast<int8_t>(t[25]) * 1.5},
          {"surround", (BigEndian16(t + 26) >> 11) & 7},
          {"preset", BigEndian16(t + 26) & 0x7FF},
          {"music_length", BigEndian32(t + 28)},
          {"music_crc", BigEndian16(t + 32)},
          {"tag_crc", BigEndian16(t + 34)}};
}

Json Checks(const Mp3Analysis& a) {
  const IntegrityFacts& f = a.integrity;
  Json checks;
  checks["xing_frames"] =
      a.hasXingHeader && f.framesChecked
          ? Json{{"stated", BigEndian32(a.xingHeader + 8)}, {"found", a.validFrames()}}
          : Json();
  checks["xing_bytes"] =
      a.hasXingHeader && f.bytesChecked
          ? Json{{"stated", BigEndian32(a.xingHeader + 12)}, {"found", f.bytesFound}}
          : Json();
  checks["lame_tag_crc"] =
      f.tagCrcChecked ? Json{{"stored", BigEndian16(a.lameTag + 34)}, {"computed", f.tagCrcComputed}}
                      : Json();
  checks["music_crc"] =
      f.musicCrcChecked
          ? Json{{"stored", BigEndian16(a.lameTag + 32)}, {"computed", f.musicCrcComputed}}
          : Json();
  checks["music_short"] = f.musicShort;
  checks["vbr_header_missing"] = f.vbrHeaderMissing;
  return checks;
}

Json Problems(const Mp3Analysis& a) {
  Json list = Json::array();
  const String& text = a.problems.buffer();
  for (const ProblemRecord& record : a.problemRecords) {
    String line;
    // The line without its "\r\n".
    const int32_t units = record.textBytes / 2 - 2;
    line.AssignW(reinterpret_cast<const char16_t*>(text.data + record.textStart),
                 units > 0 ? units : 0);
    list.push_back(
        {{"offset", record.offset}, {"kind", ProblemKindName(record.kind)}, {"text", Utf8(line)}});
  }
  for (const AuditProblem& problem : IntegrityProblems(a)) {
    list.push_back({{"offset", problem.offset}, {"kind", problem.kind}, {"text", problem.text}});
  }
  return list;
}

std::string Dump(const Json& record) {
  // Every text is UTF-8 by now; replacing is the safety net that keeps the output valid.
  return record.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

std::string JsonRecord(const std::string& pathBytes, const Mp3Analysis& a) {
  Json record;
  AddPath(record, pathBytes);
  record["status"] = "ok";
  record["size"] = a.fileSize;
  record.update(FrameFacts(a));
  record["tags"] = Tags(a);
  record["xing"] = Xing(a);
  record["lame"] = Lame(a);
  record["checks"] = Checks(a);
  record["problems"] = Problems(a);
  record["problems_not_listed"] = a.unlistedProblems;
  return Dump(record);
}

std::string JsonError(const std::string& pathBytes, const std::string& error) {
  Json record;
  AddPath(record, pathBytes);
  record["status"] = "error";
  record["error"] = error;
  return Dump(record);
}
