// Conversions between code pages and 16-bit text, on the platform's converter.
#include <cstring>

#include "core/string.h"
#include "core/string_internal.h"
#include "platform/text_conv.h"

namespace {

// Copies bytes into out exactly sized; swapped exchanges the two bytes of each code unit.
bool CopyUnits(const char* bytes, int32_t n, String& out, bool swapped) {
  out.AssignExactA(bytes, n);
  if (swapped) out.SwapBytes();
  return true;
}

bool Fail(String& out) {
  out.Clear();
  return false;
}

}  // namespace

bool FromCodePage(const char* text, int32_t bytes, String& out, int32_t codePage) {
  if (bytes == kToTerminator) bytes = text ? static_cast<int32_t>(std::strlen(text)) : 0;
  if (text == nullptr || bytes <= 0) {
    out.Clear();
    return true;
  }
  if (OverlapsBuffer(out, text)) {
    String copy(text, bytes);
    return FromCodePage(copy.data, bytes, out, codePage);
  }
  if (codePage == kCodePageUtf16Le) return CopyUnits(text, bytes, out, false);
  if (codePage == kCodePageUtf16Be) return CopyUnits(text, bytes, out, true);
  uint32_t flags = platform::kConvPrecomposed;
  // One pass into room for a unit a byte, which no code page exceeds; its size is asked first
  // only when that fails (flags the code page refuses) or for a text over a million bytes.
  if (bytes <= 1 << 20) {
    out.SetExactLength(bytes * 2);
    int32_t done = platform::CodePageToUtf16(codePage, flags, text, bytes, out.DataW(), bytes);
    if (done > 0) {
      out.SetExactLength(done * 2);
      return true;
    }
  }
  int32_t count = platform::CodePageToUtf16(codePage, flags, text, bytes, nullptr, 0);
  if (count == platform::kConvInvalidFlags) {
    flags = 0;
    count = platform::CodePageToUtf16(codePage, flags, text, bytes, nullptr, 0);
  }
  if (count <= 0 || count > (kToTerminator - 2) / 2) return Fail(out);
  out.SetExactLength(count * 2);
  int32_t done = platform::CodePageToUtf16(codePage, flags, text, bytes, out.DataW(), count);
  if (done != count) return Fail(out);
  return true;
}

bool ToCodePage(const char16_t* text, int32_t count, String& out, int32_t codePage,
                const char* defaultChar, bool noBestFit) {
  if (count == kToTerminator) count = TextLength16(text, kToTerminator);
  if (text == nullptr || count <= 0) {
    out.Clear();
    return true;
  }
  if (count > (kToTerminator - 2) / 2) return Fail(out);
  const char* bytes = reinterpret_cast<const char*>(text);
  if (codePage == kCodePageUtf16Le) return CopyUnits(bytes, count * 2, out, false);
  if (codePage == kCodePageUtf16Be) return CopyUnits(bytes, count * 2, out, true);
  if (OverlapsBuffer(out, text)) {
    String copy(text, count);
    return ToCodePage(copy.DataW(), count, out, codePage, defaultChar, noBestFit);
  }
  uint32_t flags = platform::kConvCompositeCheck | (noBestFit ? platform::kConvNoBestFit : 0);
  if (codePage == kCodePageUtf7 || codePage == kCodePageUtf8) {
    flags = 0;
    defaultChar = nullptr;
  }
  // A text of up to a million units goes in one pass into room for three bytes a unit, enough
  // for UTF-8 and most code pages; when that fails (too little room, flags the code page
  // refuses), and for a longer text, whose room would cost more than the second pass, its size
  // is asked first.
  const bool shortDefault = defaultChar == nullptr || std::strlen(defaultChar) <= 3;
  if (shortDefault && count <= 1 << 20) {
    out.SetExactLength(count * 3);
    int32_t done =
        platform::Utf16ToCodePage(codePage, flags, text, count, out.data, count * 3, defaultChar);
    if (done > 0) {
      out.SetExactLength(done);
      return true;
    }
  }
  int32_t size = platform::Utf16ToCodePage(codePage, flags, text, count, nullptr, 0, defaultChar);
  if (size == platform::kConvInvalidFlags) {
    flags = 0;
    size = platform::Utf16ToCodePage(codePage, flags, text, count, nullptr, 0, defaultChar);
  }
  if (size <= 0) return Fail(out);
  out.SetExactLength(size);
  int32_t done =
      platform::Utf16ToCodePage(codePage, flags, text, count, out.data, size, defaultChar);
  if (done != size) return Fail(out);
  return true;
}
