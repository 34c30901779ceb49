// Building RIFF/WAVE files byte by byte for the encoder's tests.
#pragma once

#include <cstdint>
#include <string>

namespace riff_test {

inline std::string U16(uint32_t v) {
  return {char(v & 0xFF), char(v >> 8 & 0xFF)};
}
inline std::string U32(uint32_t v) {
  return U16(v & 0xFFFF) + U16(v >> 16);
}

// A chunk with its header, its body and a pad byte after an odd body. declared replaces the
// size written in the header when given.
inline std::string Chunk(const std::string& id, const std::string& body, int64_t declared = -1) {
  std::string chunk = id + U32(declared >= 0 ? uint32_t(declared) : uint32_t(body.size())) + body;
  if (body.size() % 2) chunk += '\0';
  return chunk;
}

inline std::string Riff(const std::string& body, const std::string& form = "WAVE") {
  return Chunk("RIFF", form + body);
}

// A format record; extra follows the 16 basic bytes (with its own size field when not empty).
inline std::string FmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                           const std::string& extra = "") {
  uint32_t align = channels * ((bits + 7) / 8);
  std::string body =
      U16(tag) + U16(channels) + U32(rate) + U32(rate * align) + U16(align) + U16(bits);
  if (!extra.empty()) body += U16(uint32_t(extra.size())) + extra;
  return body;
}

// The 22 extension bytes of an extensible record with the given subformat code.
inline std::string Extensible(uint16_t validBits, uint16_t subFormat) {
  return U16(validBits) + U32(3) + U16(subFormat) +
         std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
}

// A canonical file: 16-byte "fmt " chunk, then "data".
inline std::string Wav(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                       const std::string& data) {
  return Riff(Chunk("fmt ", FmtBody(tag, channels, rate, bits)) + Chunk("data", data));
}

}  // namespace riff_test
