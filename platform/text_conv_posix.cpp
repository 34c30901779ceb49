// Code-page conversions on Linux. The ANSI code page is UTF-8, with bytes that are not valid
// UTF-8 read one by one as Windows-1252; file names are UTF-8 with such bytes escaped;
// Windows-1252 itself has its own table; other code pages go through glibc's iconv.
#include <errno.h>
#include <iconv.h>

#include <cstdio>
#include <cstring>

#include "platform/text_conv.h"
#include "platform/utf8.h"

namespace platform {

namespace {

// Windows-1252 bytes 0x80 to 0x9F; the five unassigned ones map to the same code point, as the
// Windows converter does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char16_t kReplacement = 0xFFFD;
constexpr const char* kReplacementUtf8 = "\xEF\xBF\xBD";
constexpr int32_t kAnsiCodePageId = -1;
constexpr int32_t kCodePage1252 = 1252;
constexpr int32_t kCodePageUtf8 = 65001;

// Collects output units: counts them when there is no buffer, fails when the buffer is full.
template <class T>
class Sink {
 public:
  Sink(T* out, int32_t room) : out_(out), room_(room) {}
  void Put(T unit) {
    if (out_ != nullptr) {
      if (count_ >= room_) {
        full_ = true;
        return;
      }
      out_[count_] = unit;
    }
    ++count_;
  }
  int32_t Result() const { return full_ ? -1 : count_; }

 private:
  T* out_;
  int32_t room_;
  int32_t count_ = 0;
  bool full_ = false;
};

char16_t FromCp1252(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : byte;
}

// What a decoder makes of a byte that is part of no valid UTF-8 sequence.
enum class InvalidByte { kAsCp1252, kAsReplacement, kAsEscape };

void PutCodePoint(Sink<char16_t>& sink, char32_t cp) {
  if (cp < 0x10000) {
    sink.Put(static_cast<char16_t>(cp));
    return;
  }
  cp -= 0x10000;
  sink.Put(static_cast<char16_t>(0xD800 + (cp >> 10)));
  sink.Put(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
}

int32_t FromUtf8(const char* text, int32_t bytes, Sink<char16_t>& sink, InvalidByte invalid) {
  auto p = reinterpret_cast<const unsigned char*>(text);
  for (int32_t i = 0; i < bytes;) {
    char32_t cp;
    const int32_t len = platform::DecodeUtf8(p + i, bytes - i, cp);
    if (len > 0) {
      PutCodePoint(sink, cp);
      i += len;
      continue;
    }
    switch (invalid) {
      case InvalidByte::kAsCp1252:
        sink.Put(FromCp1252(p[i]));
        break;
      case InvalidByte::kAsReplacement:
        sink.Put(kReplacement);
        break;
      case InvalidByte::kAsEscape:
        sink.Put(platform::EscapeByte(p[i]));
        break;
    }
    ++i;
  }
  return sink.Result();
}

void PutText(Sink<char>& sink, const char* text) {
  for (; *text; ++text) sink.Put(*text);
}

void PutUtf8(Sink<char>& sink, char32_t cp) {
  char bytes[4];
  const int32_t length = platform::EncodeUtf8(cp, bytes);
  for (int32_t i = 0; i < length; ++i) sink.Put(bytes[i]);
}

// What an encoder makes of an escaped byte (a lone surrogate U+DC80 to U+DCFF).
enum class EscapedBytes { kUnencodable, kAsBytes, kAsCp1252 };

int32_t ToUtf8(const char16_t* text, int32_t count, Sink<char>& sink, const char* unencodable,
               EscapedBytes escaped) {
  for (int32_t i = 0; i < count; ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDFFF) {
      const bool pair =
          cp <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
      if (pair) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
      } else if (platform::IsEscapedByte(cp) && escaped == EscapedBytes::kAsBytes) {
        sink.Put(static_cast<char>(platform::EscapedByte(cp)));
        continue;
      } else if (platform::IsEscapedByte(cp) && escaped == EscapedBytes::kAsCp1252) {
        PutUtf8(sink, FromCp1252(platform::EscapedByte(cp)));
        continue;
      } else {
        PutText(sink, unencodable);
        continue;
      }
    }
    PutUtf8(sink, cp);
  }
  return sink.Result();
}

int32_t ToCp1252(const char16_t* text, int32_t count, Sink<char>& sink, const char* unencodable) {
  for (int32_t i = 0; i < count; ++i) {
    char16_t ch = text[i];
    int byte = -1;
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) byte = ch;
    for (int b = 0; byte < 0 && b < 32; ++b) {
      if (kCp1252High[b] == ch) byte = 0x80 + b;
    }
    if (byte >= 0) {
      sink.Put(static_cast<char>(byte));
      continue;
    }
    if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      ++i;  // one replacement for a whole surrogate pair
    }
    PutText(sink, unencodable);
  }
  return sink.Result();
}

// glibc's name for a Windows code page.
void IconvName(int32_t codePage, char* name, size_t size) {
  if (codePage == 65000) {
    std::snprintf(name, size, "UTF-7");
  } else if (codePage == 20127) {
    std::snprintf(name, size, "ASCII");
  } else if (codePage >= 28591 && codePage <= 28605) {
    std::snprintf(name, size, "ISO-8859-%d", static_cast<int>(codePage - 28590));
  } else {
    std::snprintf(name, size, "CP%d", static_cast<int>(codePage));
  }
}

// Runs iconv over the whole input; a unit that cannot be converted gives the replacement and
// the conversion goes on after it (unitBytes bytes later).
template <class T>
int32_t ConvertIconv(const char* to, const char* from, const char* in, size_t inBytes,
                     size_t unitBytes, Sink<T>& sink, const T* replacement,
                     size_t replacementUnits) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return -1;
  char* src = const_cast<char*>(in);
  int32_t result = 0;
  while (inBytes > 0 && result == 0) {
    alignas(4) char chunk[256];
    char* dst = chunk;
    size_t room = sizeof chunk;
    size_t rc = iconv(cd, &src, &inBytes, &dst, &room);
    int error = rc == static_cast<size_t>(-1) ? errno : 0;
    const T* units = reinterpret_cast<const T*>(chunk);
    for (size_t i = 0; i < (sizeof chunk - room) / sizeof(T); ++i) sink.Put(units[i]);
    if (error == EILSEQ || error == EINVAL) {
      size_t skip = unitBytes < inBytes ? unitBytes : inBytes;
      src += skip;
      inBytes -= skip;
      for (size_t i = 0; i < replacementUnits; ++i) sink.Put(replacement[i]);
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    } else if (error != 0 && error != E2BIG) {
      result = -1;
    }
  }
  iconv_close(cd);
  return result < 0 ? -1 : sink.Result();
}

}  // namespace

int32_t CodePageToUtf16(int32_t codePage, uint32_t, const char* text, int32_t bytes, char16_t* out,
                        int32_t outCount) {
  if (text == nullptr || bytes < 0) return -1;
  Sink<char16_t> sink(out, outCount);
  if (codePage == kAnsiCodePageId) return FromUtf8(text, bytes, sink, InvalidByte::kAsCp1252);
  if (codePage == kCodePageUtf8) return FromUtf8(text, bytes, sink, InvalidByte::kAsReplacement);
  if (codePage == kFileNameCodePage) return FromUtf8(text, bytes, sink, InvalidByte::kAsEscape);
  if (codePage == kCodePage1252) {
    for (int32_t i = 0; i < bytes; ++i) sink.Put(FromCp1252(static_cast<unsigned char>(text[i])));
    return sink.Result();
  }
  char name[32];
  IconvName(codePage, name, sizeof name);
  const char16_t replacement = kReplacement;
  return ConvertIconv<char16_t>("UTF-16LE", name, text, static_cast<size_t>(bytes), 1, sink,
                                &replacement, 1);
}

int32_t Utf16ToCodePage(int32_t codePage, uint32_t, const char16_t* text, int32_t count, char* out,
                        int32_t outBytes, const char* defaultChar) {
  if (text == nullptr || count < 0) return -1;
  Sink<char> sink(out, outBytes);
  const char* unencodable = defaultChar != nullptr ? defaultChar : "?";
  // Shown as text, an escaped byte of a file name is its Windows-1252 character.
  if (codePage == kAnsiCodePageId)
    return ToUtf8(text, count, sink, unencodable, EscapedBytes::kAsCp1252);
  if (codePage == kCodePageUtf8)
    return ToUtf8(text, count, sink, kReplacementUtf8, EscapedBytes::kUnencodable);
  if (codePage == kFileNameCodePage)
    return ToUtf8(text, count, sink, kReplacementUtf8, EscapedBytes::kAsBytes);
  if (codePage == kCodePage1252) return ToCp1252(text, count, sink, unencodable);
  char name[32];
  IconvName(codePage, name, sizeof name);
  return ConvertIconv<char>(name, "UTF-16LE", reinterpret_cast<const char*>(text),
                            static_cast<size_t>(count) * 2, 2, sink, unencodable,
                            std::strlen(unencodable));
}

}  // namespace platform
