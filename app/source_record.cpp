#include "app/source_record.h"

#include <cstring>
#include <vector>

#include "encoder/encoder_settings.h"
#include "files/path.h"
#include "files/path_text.h"
#include "platform/file.h"
#include "platform/file_status.h"

namespace {

constexpr char kMagic[] = "korven-source/1";
// The largest record frame read: a path of 4,096 bytes, each escaped, and the rest.
constexpr size_t kMaxFrameBytes = 16384;
constexpr size_t kId3HeaderBytes = 10;

bool IsHex(const std::string& text) {
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return !text.empty();
}

bool ParseCount(const std::string& text, int64_t& value) {
  if (text.empty() || text.size() > 19) return false;
  int64_t result = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    // Nineteen digits may pass the largest count: such a record is not one of ours.
    if (result > (INT64_MAX - (c - '0')) / 10) return false;
    result = result * 10 + (c - '0');
  }
  value = result;
  return true;
}

bool IsSettingsText(const std::string& text) {
  for (char c : text) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    if (!ok) return false;
  }
  return !text.empty();
}

bool Escaped(unsigned char c) {
  return c < 0x20 || c > 0x7E || c == '%' || c == ';';
}

// The system bytes of a relative path with "/" between its names, escaped.
std::string EscapePath(const String& path) {
  String bytes = PathUtf8(path);
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (int32_t i = 0; i < bytes.length; ++i) {
    unsigned char c = static_cast<unsigned char>(bytes.data[i]);
    if (c == static_cast<unsigned char>(platform::kPathSeparator)) {
      text.push_back('/');
    } else if (Escaped(c) || c == '/') {
      text.push_back('%');
      text.push_back(kDigits[c >> 4]);
      text.push_back(kDigits[c & 0xF]);
    } else {
      text.push_back(static_cast<char>(c));
    }
  }
  return text;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path of an escaped record path, checked: names neither empty nor "." nor "..", none
// holding a separator of the system (a "\" on Windows) or a NUL. False for anything else.
bool UnescapePath(const std::string& text, String& path) {
  std::string bytes;
  std::string name;
  auto endName = [&]() {
    if (name.empty() || name == "." || name == "..") return false;
    if (!bytes.empty()) bytes.push_back(platform::kPathSeparator);
    bytes += name;
    name.clear();
    return true;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '/') {
      if (!endName()) return false;
      continue;
    }
    if (c == '%') {
      if (i + 2 >= text.size()) return false;
      int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
      if (high < 0 || low < 0) return false;
      c = static_cast<unsigned char>(high * 16 + low);
      // Only what the writer escapes may be escaped, so that one path has one text.
      if (!Escaped(c) && c != '/') return false;
      i += 2;
      if (c == 0 || c == '/' || c == static_cast<unsigned char>(platform::kPathSeparator))
        return false;
    } else if (Escaped(c)) {
      return false;
    } else if (c == static_cast<unsigned char>(platform::kPathSeparator)) {
      return false;
    }
    name.push_back(static_cast<char>(c));
  }
  if (!endName()) return false;
  path = PathFromUtf8(bytes.data(), static_cast<int32_t>(bytes.size()));
  // A drive name would make it absolute on Windows.
  return !IsAbsolutePath(path) && (platform::kPathSeparator != '\\' || path.FindW(u":") < 0);
}

// The fields of a record in their order; each must be there exactly so.
constexpr const char* kKeys[] = {"audio=", "tags=", "settings=", "size=", "time=", "path="};

uint32_t SyncSafe(const unsigned char* b) {
  if ((b[0] | b[1] | b[2] | b[3]) & 0x80) return UINT32_MAX;
  return (uint32_t{b[0]} << 21) | (uint32_t{b[1]} << 14) | (uint32_t{b[2]} << 7) | b[3];
}

}  // namespace

bool SourceRecord::operator==(const SourceRecord& other) const {
  return path == other.path && audio == other.audio && tags == other.tags &&
         settings == other.settings && size == other.size && time == other.time;
}

std::string RecordText(const SourceRecord& record) {
  std::string text = kMagic;
  text += ";audio=" + record.audio;
  text += ";tags=" + record.tags;
  text += ";settings=" + record.settings;
  text += ";size=" + std::to_string(record.size);
  text += ";time=" + std::to_string(record.time);
  text += ";path=" + EscapePath(record.path);
  return text;
}

bool ParseRecord(const std::string& text, SourceRecord& record) {
  if (text.compare(0, sizeof kMagic - 1, kMagic) != 0) return false;
  std::string values[6];
  size_t at = sizeof kMagic - 1;
  for (int i = 0; i < 6; ++i) {
    if (at >= text.size() || text[at] != ';') return false;
    ++at;
    const size_t keyLength = std::strlen(kKeys[i]);
    if (text.compare(at, keyLength, kKeys[i]) != 0) return false;
    at += keyLength;
    // The path is last and holds no ";" of its own (it is escaped).
    size_t end = text.find(';', at);
    if (end == std::string::npos) end = text.size();
    values[i] = text.substr(at, end - at);
    at = end;
  }
  if (at != text.size()) return false;
  SourceRecord parsed;
  parsed.audio = values[0];
  const bool md5 = parsed.audio.compare(0, 4, "md5:") == 0 && parsed.audio.size() == 36;
  const bool pcm = parsed.audio.compare(0, 4, "pcm:") == 0 && parsed.audio.size() == 20;
  if (!(md5 || pcm) || !IsHex(parsed.audio.substr(4))) return false;
  parsed.tags = values[1];
  if (parsed.tags.size() != 16 || !IsHex(parsed.tags)) return false;
  parsed.settings = values[2];
  if (!IsSettingsText(parsed.settings)) return false;
  if (!ParseCount(values[3], parsed.size) || !ParseCount(values[4], parsed.time)) return false;
  if (!UnescapePath(values[5], parsed.path)) return false;
  record = std::move(parsed);
  return true;
}

bool ReadRecordFrom(const void* data, size_t count, SourceRecord& record) {
  const unsigned char* b = static_cast<const unsigned char*>(data);
  // The tag's header: "ID3", version 3 or 4, no unsynchronisation or extended header.
  if (count < kId3HeaderBytes + 10 || std::memcmp(b, "ID3", 3) != 0) return false;
  const int version = b[3];
  if ((version != 3 && version != 4) || (b[5] & 0xC0) != 0) return false;
  const uint32_t tagSize = SyncSafe(b + 6);
  const unsigned char* frame = b + kId3HeaderBytes;
  if (std::memcmp(frame, "TXXX", 4) != 0) return false;
  const uint32_t frameSize =
      version == 4 ? SyncSafe(frame + 4)
                   : (uint32_t{frame[4]} << 24) | (uint32_t{frame[5]} << 16) |
                         (uint32_t{frame[6]} << 8) | frame[7];
  // No compression, encryption, unsynchronisation or other format flags.
  if (frame[9] != 0 || frameSize == UINT32_MAX || frameSize < 2 || tagSize == UINT32_MAX ||
      frameSize + 10 > tagSize || frameSize > kMaxFrameBytes ||
      kId3HeaderBytes + 10 + frameSize > count)
    return false;
  const unsigned char* body = frame + 10;
  // Latin-1 or UTF-8 text: the record is ASCII, the same in both.
  if (body[0] != 0 && body[0] != 3) return false;
  const char* text = reinterpret_cast<const char*>(body + 1);
  std::string content(text, frameSize - 1);
  const size_t nul = content.find('\0');
  if (nul == std::string::npos || content.substr(0, nul) != kRecordDescription) return false;
  std::string value = content.substr(nul + 1);
  // One value: a final NUL may end it, nothing may follow.
  if (!value.empty() && value.back() == '\0') value.pop_back();
  if (value.find('\0') != std::string::npos) return false;
  return ParseRecord(value, record);
}

bool ReadRecordOf(const String& mp3Path, SourceRecord& record) {
  platform::FileHandle file = platform::OpenToRead(PathUtf8(mp3Path).TextA());
  if (file == platform::kNoFile) return false;
  // Most records fit the first read; a long path needs the rest of its frame.
  unsigned char first[1024];
  int64_t got = platform::ReadFileAt(file, first, sizeof first, 0);
  const unsigned char* bytes = first;
  std::vector<unsigned char> whole;
  if (got >= static_cast<int64_t>(kId3HeaderBytes + 10)) {
    const unsigned char* f = first + kId3HeaderBytes;
    const uint32_t size = first[3] == 4 ? SyncSafe(f + 4)
                                        : (uint32_t{f[4]} << 24) | (uint32_t{f[5]} << 16) |
                                              (uint32_t{f[6]} << 8) | f[7];
    const size_t wanted = kId3HeaderBytes + 10 + static_cast<size_t>(size);
    if (size <= kMaxFrameBytes && wanted > static_cast<size_t>(got)) {
      whole.resize(wanted);
      got = platform::ReadFileAt(file, whole.data(), static_cast<int64_t>(wanted), 0);
      bytes = whole.data();
    }
  }
  platform::CloseFile(file);
  return got > 0 && ReadRecordFrom(bytes, static_cast<size_t>(got), record);
}

std::string SettingsText(const EncoderSettings& s) {
  std::string text;
  auto add = [&text](const char* name, int64_t value) {
    if (!text.empty()) text += '-';
    text += name;
    text += std::to_string(value);
  };
  if (s.vbrMethod == kVbrMethodNone) {
    add("cbr", s.cbrBitRate);
  } else if (s.vbrMethod == kVbrMethodAbr) {
    add("abr", s.abrBitRate);
    add("min", s.minBitRate);
    add("max", s.maxBitRate);
  } else {
    add("vbr", s.vbrQuality);
    add("min", s.minBitRate);
    add("max", s.maxBitRate);
  }
  add("q", s.quality);
  if (!text.empty()) text += '-';
  text += s.channelMode == ChannelMode::kMono     ? "mono"
          : s.channelMode == ChannelMode::kStereo ? "stereo"
                                                  : "joint";
  add("crc", s.crcSwitch);
  add("iso", s.strictIso);
  add("sr", s.sampleRate);
  return text;
}
