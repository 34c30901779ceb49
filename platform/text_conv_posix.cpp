// Code-page conversions on Linux. The ANSI code page is UTF-8, with bytes that are not valid
// UTF-8 read one by one as Windows-1252; Windows-1252 itself has its own table; other code pages
// go through glibc's iconv.
#include <errno.h>
#include <iconv.h>

#include <cstdio>
#include <cstring>

#include "platform/text_conv.h"

namespace {

// Windows-1252 bytes 0x80 to 0x9F; the five unassigned ones map to the same code point, as the
// Windows converter does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char16_t kReplacement = 0xFFFD;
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

// Length of the valid UTF-8 sequence at p (at most n bytes), its code point in cp; 0 if none.
int32_t DecodeUtf8(const unsigned char* p, int32_t n, char32_t& cp) {
  unsigned char b = p[0];
  if (b < 0x80) {
    cp = b;
    return 1;
  }
  int32_t len;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (n < len || p[1] < lo || p[1] > hi) return 0;
  for (int32_t i = 2; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
  }
  cp = b & (0x7F >> len);
  for (int32_t i = 1; i < len; ++i) cp = (cp << 6) | (p[i] & 0x3F);
  return len;
}

void PutCodePoint(Sink<char16_t>& sink, char32_t cp) {
  if (cp < 0x10000) {
    sink.Put(static_cast<char16_t>(cp));
    return;
  }
  cp -= 0x10000;
  sink.Put(static_cast<char16_t>(0xD800 + (cp >> 10)));
  sink.Put(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
}

int32_t FromUtf8(const char* text, int32_t bytes, Sink<char16_t>& sink, bool ansi) {
  auto p = reinterpret_cast<const unsigned char*>(text);
  for (int32_t i = 0; i < bytes;) {
    char32_t cp;
    int32_t len = DecodeUtf8(p + i, bytes - i, cp);
    if (len > 0) {
      PutCodePoint(sink, cp);
      i += len;
    } else {
      sink.Put(ansi ? FromCp1252(p[i]) : kReplacement);
      ++i;
    }
  }
  return sink.Result();
}

void PutText(Sink<char>& sink, const char* text) {
  for (; *text; ++text) sink.Put(*text);
}

int32_t ToUtf8(const char16_t* text, int32_t count, Sink<char>& sink, const char* unencodable) {
  for (int32_t i = 0; i < count; ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDFFF) {
      bool pair = cp <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
      if (!pair) {
        PutText(sink, unencodable);
        continue;
      }
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    if (cp < 0x80) {
      sink.Put(static_cast<char>(cp));
    } else if (cp < 0x800) {
      sink.Put(static_cast<char>(0xC0 | (cp >> 6)));
      sink.Put(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      sink.Put(static_cast<char>(0xE0 | (cp >> 12)));
      sink.Put(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      sink.Put(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      sink.Put(static_cast<char>(0xF0 | (cp >> 18)));
      sink.Put(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      sink.Put(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      sink.Put(static_cast<char>(0x80 | (cp & 0x3F)));
    }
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
  if (codePage == -1 || codePage == kCodePageUtf8) {
    return FromUtf8(text, bytes, sink, codePage == -1);
  }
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
  if (codePage == -1) return ToUtf8(text, count, sink, unencodable);
  if (codePage == kCodePageUtf8) return ToUtf8(text, count, sink, "\xEF\xBF\xBD");
  if (codePage == kCodePage1252) return ToCp1252(text, count, sink, unencodable);
  char name[32];
  IconvName(codePage, name, sizeof name);
  return ConvertIconv<char>(name, "UTF-16LE", reinterpret_cast<const char*>(text),
                            static_cast<size_t>(count) * 2, 2, sink, unencodable,
                            std::strlen(unencodable));
}
