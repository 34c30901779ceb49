// Code-page conversions on Windows, through the system's converters. File names (the file-name
// code page) are UTF-8 in which a lone surrogate keeps its own 3-byte sequence.
#include <windows.h>

#include <cstring>
#include <string>

#include "platform/text_conv.h"
#include "platform/wide_text_win32.h"

namespace platform {

namespace {

constexpr int32_t kAnsiCodePageId = -1;

UINT SystemCodePage(int32_t codePage) {
  return codePage == kAnsiCodePageId ? CP_ACP : static_cast<UINT>(codePage);
}

// UTF-7, UTF-8 and a few others take no flags and no default character.
bool TakesNoFlags(UINT codePage) {
  // These code pages make WideCharToMultiByte fail when given such flags or a default character,
  // so Utf16ToCodePage asks here before calling it.
  return codePage == CP_UTF7 || codePage == CP_UTF8 || codePage == 54936 ||
         (codePage >= 50220 && codePage <= 50229) || (codePage >= 57002 && codePage <= 57011) ||
         codePage == 42;
}

// Must run directly after the failed converter call, before another system call can replace the
// last error.
int32_t Failure() {
  return GetLastError() == ERROR_INVALID_FLAGS ? kConvInvalidFlags : -1;
}

// Follows the converters' contract for text already converted: a null out gets only the count, and
// a buffer that is too small gets -1 with nothing written. No terminator is added.
template <class T>
int32_t Deliver(const T* text, size_t count, T* out, int32_t room) {
  // The count is returned as int32_t, so anything above its maximum is refused before the cast.
  if (count > 0x7FFFFFFF) return -1;
  if (out == nullptr) return static_cast<int32_t>(count);
  if (count > static_cast<size_t>(room)) return -1;
  std::memcpy(out, text, count * sizeof(T));
  return static_cast<int32_t>(count);
}

}  // namespace

int32_t CodePageToUtf16(int32_t codePage, uint32_t flags, const char* text, int32_t bytes,
                        char16_t* out, int32_t outCount) {
  if (text == nullptr || bytes < 0) return -1;
  // The system converter treats a length of 0 as an error, so empty input is answered here; after
  // this a result of 0 can only mean failure.
  if (bytes == 0) return 0;
  if (codePage == kFileNameCodePage) {
    const std::wstring wide = platform::WideText(text, static_cast<size_t>(bytes));
    return Deliver(reinterpret_cast<const char16_t*>(wide.data()), wide.size(), out, outCount);
  }
  const UINT system = SystemCodePage(codePage);
  const DWORD systemFlags = (flags & kConvPrecomposed) ? MB_PRECOMPOSED : 0;
  // Passing a size of 0 for a null out makes the system return the needed number of units without
  // writing.
  const int count = MultiByteToWideChar(system, systemFlags, text, bytes,
                                        reinterpret_cast<wchar_t*>(out), out ? outCount : 0);
  return count > 0 ? count : Failure();
}

int32_t Utf16ToCodePage(int32_t codePage, uint32_t flags, const char16_t* text, int32_t count,
                        char* out, int32_t outBytes, const char* defaultChar) {
  if (text == nullptr || count < 0) return -1;
  if (count == 0) return 0;
  // wchar_t is 16 bits wide on Windows, so the units can be passed on without conversion.
  const auto* wide = reinterpret_cast<const wchar_t*>(text);
  if (codePage == kFileNameCodePage) {
    const std::string narrow = platform::NarrowText(wide, static_cast<size_t>(count));
    return Deliver(narrow.data(), narrow.size(), out, outBytes);
  }
  const UINT system = SystemCodePage(codePage);
  DWORD systemFlags = 0;
  if (flags & kConvCompositeCheck) systemFlags |= WC_COMPOSITECHECK;
  if (flags & kConvNoBestFit) systemFlags |= WC_NO_BEST_FIT_CHARS;
  const bool plain = TakesNoFlags(system);
  // Tells the caller that the flags are the problem, so that it can try again without them.
  if (plain && systemFlags != 0) return kConvInvalidFlags;
  const int size = WideCharToMultiByte(system, systemFlags, wide, count, out, out ? outBytes : 0,
                                       plain ? nullptr : defaultChar, nullptr);
  return size > 0 ? size : Failure();
}

}  // namespace platform
