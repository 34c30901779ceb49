#include "analysis/audit.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>

#include "analysis/byte_fields.h"
#include "analysis/mp3_analysis.h"
#include "platform/utf8.h"

namespace {

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// The length of the UTF-8 sequence at bytes[i], or 0 when none starts there.
size_t Utf8SequenceAt(const std::string& bytes, size_t i) {
  char32_t code;
  return static_cast<size_t>(
      platform::DecodeUtf8(reinterpret_cast<const uint8_t*>(bytes.data()) + i,
                           static_cast<int32_t>(bytes.size() - i), code));
}

}  // namespace

bool IsUtf8(const std::string& bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const size_t n = Utf8SequenceAt(bytes, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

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
    if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      bytes += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
      i += 2;
    } else {
      bytes += text[i];
    }
  }
  return bytes;
}

std::vector<AuditProblem> IntegrityProblems(const Mp3Analysis& analysis) {
  std::vector<AuditProblem> found;
  const IntegrityFacts& facts = analysis.integrity;
  if (!facts.checked) return found;
  const uint32_t statedFrames = BigEndian32(analysis.xingHeader + 8);
  const uint32_t statedBytes = BigEndian32(analysis.xingHeader + 12);
  if (analysis.hasXingHeader && facts.framesChecked &&
      statedFrames != static_cast<uint32_t>(analysis.validFrames())) {
    found.push_back({"xing_frames", analysis.xingOffset,
                     Printf("The Xing header states %" PRIu32 " frames; %" PRId32 " were found.",
                            statedFrames, analysis.validFrames())});
  }
  if (analysis.hasXingHeader && facts.bytesChecked &&
      statedBytes != static_cast<uint64_t>(facts.bytesFound)) {
    found.push_back({"xing_bytes", analysis.xingOffset,
                     Printf("The Xing header states %" PRIu32 " bytes; %" PRId64 " were found.",
                            statedBytes, facts.bytesFound)});
  }
  const uint32_t storedTagCrc = BigEndian16(analysis.lameTag + 34);
  if (facts.tagCrcChecked && storedTagCrc != facts.tagCrcComputed) {
    found.push_back({"lame_tag_crc", analysis.lameOffset + 34,
                     Printf("The LAME tag's CRC is %04" PRIX32 "; the tag gives %04" PRIX32 ".",
                            storedTagCrc, facts.tagCrcComputed)});
  }
  const uint32_t musicLength = BigEndian32(analysis.lameTag + 28);
  const uint32_t storedMusicCrc = BigEndian16(analysis.lameTag + 32);
  if (facts.musicShort) {
    found.push_back({"music_crc", analysis.lameOffset + 32,
                     Printf("The file ends before the %" PRIu32
                            " bytes of music the LAME tag states.",
                            musicLength)});
  } else if (facts.musicCrcChecked && storedMusicCrc != facts.musicCrcComputed) {
    found.push_back({"music_crc", analysis.lameOffset + 32,
                     Printf("The LAME tag's music CRC is %04" PRIX32 "; the music gives %04" PRIX32
                            ".",
                            storedMusicCrc, facts.musicCrcComputed)});
  }
  if (facts.vbrHeaderMissing) {
    found.push_back({"vbr_without_header", analysis.firstFrame.offset,
                     "The bit rate varies, but the stream has no VBR header."});
  }
  return found;
}

std::string CheckLine(const std::string& path, const Mp3Analysis& analysis) {
  // Each kind of problem line once, with how often it occurred and where first.
  std::string parts;
  const auto add = [&parts](const std::string& part) {
    parts += parts.empty() ? "" : "; ";
    parts += part;
  };
  for (int32_t kind = 0; kind < static_cast<int32_t>(ProblemKind::kCount); ++kind) {
    const int64_t count = analysis.problemCounts[kind];
    if (count == 0) continue;
    int64_t first = -1;
    for (const ProblemRecord& record : analysis.problemRecords) {
      if (static_cast<int32_t>(record.kind) == kind) {
        first = record.offset;
        break;
      }
    }
    std::string part = Printf("%" PRId64 " %s", count, ProblemKindCountText(static_cast<ProblemKind>(kind)));
    if (first >= 0) part += Printf(" (first at %" PRId64 ")", first);
    add(part);
  }
  // The sentences of the checks, without their full stops, between the "; ".
  for (const AuditProblem& problem : IntegrityProblems(analysis)) {
    add(problem.text.substr(0, problem.text.size() - (problem.text.back() == '.' ? 1 : 0)));
  }
  return parts.empty() ? std::string() : path + ": " + parts;
}
