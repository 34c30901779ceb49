#include "platform/wide_text_win32.h"

#include <windows.h>

#include <cstring>

#include "platform/utf8.h"

namespace platform {
namespace {

// A lone surrogate's 3-byte sequence (ED A0..BF 80..BF), which strict UTF-8 refuses.
int32_t DecodeSurrogate(const uint8_t* bytes, size_t count, char32_t& unit) {
  if (count < 3 || bytes[0] != 0xED || bytes[1] < 0xA0 || bytes[1] > 0xBF ||
      (bytes[2] & 0xC0) != 0x80)
    return 0;
  unit = 0xD000 | ((bytes[1] & 0x3F) << 6) | (bytes[2] & 0x3F);
  return 3;
}

}  // namespace

std::wstring WideText(const char* text, size_t bytes) {
  std::wstring out;
  out.reserve(bytes);
  const auto* p = reinterpret_cast<const uint8_t*>(text);
  for (size_t i = 0; i < bytes;) {
    char32_t cp;
    int32_t length = DecodeUtf8(p + i, static_cast<int32_t>(bytes - i), cp);
    if (length == 0) length = DecodeSurrogate(p + i, bytes - i, cp);
    if (length == 0) {
      out.push_back(L'\xFFFD');
      ++i;
      continue;
    }
    i += static_cast<size_t>(length);
    if (cp < 0x10000) {
      out.push_back(static_cast<wchar_t>(cp));
    } else {
      cp -= 0x10000;
      out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
    }
  }
  return out;
}

std::wstring WideText(const char* text) {
  return text != nullptr ? WideText(text, std::strlen(text)) : std::wstring();
}

std::wstring WidePath(const char* path) {
  // Below the shortest limit (a folder's) every call takes the path as it is; a relative path
  // is measured with the current folder in front of it.
  constexpr size_t kClassicLimit = MAX_PATH - 12;
  std::wstring wide = WideText(path);
  if (wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  const bool absolute =
      (wide.size() >= 3 && wide[1] == L':' && (wide[2] == L'\\' || wide[2] == L'/')) ||
      wide.rfind(L"\\\\", 0) == 0;
  if (absolute && wide.size() < kClassicLimit) return wide;
  // The \\?\ form is taken literally: no "." or "..", no "/", no relative path. The full path
  // resolves all three as the system does for a short path.
  const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return wide;
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return wide;
  full.resize(length);
  if (length < kClassicLimit) return wide;
  if (full.rfind(L"\\\\", 0) != 0) return L"\\\\?\\" + full;
  // A device path (\\.\) stays as it is; a network path becomes \\?\UNC\server\share.
  if (full.size() > 2 && (full[2] == L'.' || full[2] == L'?')) return full;
  return L"\\\\?\\UNC" + full.substr(1);
}

std::string NarrowText(const wchar_t* text, size_t count) {
  std::string out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    char32_t cp = static_cast<char16_t>(text[i]);
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<char16_t>(text[++i]) - 0xDC00);
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      out.push_back(static_cast<char>(0xED));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
      continue;
    }
    char bytes[4];
    out.append(bytes, static_cast<size_t>(EncodeUtf8(cp, bytes)));
  }
  return out;
}

std::string NarrowText(const std::wstring& text) {
  return NarrowText(text.data(), text.size());
}

}  // namespace platform
