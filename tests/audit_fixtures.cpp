/*
 * Builds, in memory, MP3 files with and without deliberate damage, each paired with the problem
 * kinds a scan should report and, for some, the bytes a repair should give. AuditFixtures encodes
 * a few base files once, then cuts, joins and patches copies of them with the helpers above it.
 * The patches use fixed byte offsets, so a patched base must be MPEG 1 stereo and begin directly
 * with its first frame. DecodedFrames stands apart: it decodes a file on disk through mpg123 and
 * returns the samples frame by frame.
 */
#include "tests/audit_fixtures.h"

#include <mpg123.h>

#include <cstdint>

#include "tests/mp3_writer.h"
#include "tests/wav_writer.h"

namespace audit_test {

namespace {

// The 120 bytes are the Info fields before the encoder name: id, flags, frame count, byte count
// and quality at 4 each, and a 100-byte seek table. The sum, 156, is used as an offset from the
// start of the file, so no tag may precede the Info frame.
constexpr size_t kLameOffset = 4 + 32 + 120;  // in the Info frame of an MPEG 1 stereo file

std::string Be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

// An ID3v2.4 footer for a tag of size body bytes.
std::string Id3v2Footer(uint32_t size) {
  std::string footer = "3DI\x04";
  // Appended as a character, because a zero inside the literal would end the string there.
  footer += '\0';
  footer += '\x10';
  // Four bytes of 7 bits each, highest first, with the top bit clear: 200 becomes 00 00 01 48.
  for (int shift = 21; shift >= 0; shift -= 7) footer += static_cast<char>((size >> shift) & 0x7F);
  return footer;
}

// An ID3v2.4 tag with a footer.
std::string Id3v24WithFooter(uint32_t size) {
  return Id3v2Tag(4, 0x10, size) + Id3v2Footer(size);
}

// An APEv2 tag without a header block, holding the items key=value.
std::string ApeFooterTag(const std::vector<std::pair<std::string, std::string>>& items) {
  std::string body;
  for (const auto& [key, value] : items) {
    body += Le32(static_cast<uint32_t>(value.size())) + Le32(0) + key + std::string(1, '\0') + value;
  }
  // The size counts the items and the 32-byte footer. For Title=Hello the item takes 4 + 4 + 5 + 1
  // + 5 = 19 bytes, so 51 is stated.
  const uint32_t size = static_cast<uint32_t>(body.size()) + 32;
  return body + ApeBlock(2000, size, static_cast<uint32_t>(items.size()));
}

// Frames of a stream without audio data: header bytes, zeros after them.
std::string SilentFrames(uint8_t b1, uint8_t b2, uint8_t b3, size_t length, int count) {
  std::string frames;
  for (int i = 0; i < count; ++i) {
    // The length must fit the header: FD 84 C0 is Layer II at 128 kbit/s and 48 kHz, so 144 *
    // 128000 / 48000 = 384 bytes. With 04 as the third byte the bit rate index is 0 (free format),
    // and only the distance between headers tells the length.
    std::string frame(length, '\0');
    frame[0] = '\xFF';
    frame[1] = static_cast<char>(b1);
    frame[2] = static_cast<char>(b2);
    frame[3] = static_cast<char>(b3);
    frames += frame;
  }
  return frames;
}

// Adds delta to the global gain of every granule and channel of an MPEG 1 stereo frame
// without CRC, as MP3Gain does: side information bits 41 + 59 * (2 * granule + channel).
void AddToGlobalGain(std::string& mp3, size_t frame, int delta) {
  for (int part = 0; part < 4; ++part) {
    // Skips the header, the 20 bits before the first granule's data, then the 12-bit and 9-bit
    // fields ahead of the gain. Part 0 starts at bit 73, so its eight bits straddle bytes 9 and 10
    // and are moved one at a time.
    const size_t bit = (4 + 0) * 8 + 20 + 12 + 9 + static_cast<size_t>(59 * part);
    uint32_t value = 0;
    for (int i = 0; i < 8; ++i) {
      const size_t b = bit + static_cast<size_t>(i);
      value = value << 1 | ((static_cast<uint8_t>(mp3[frame + b / 8]) >> (7 - b % 8)) & 1);
    }
    // Wraps modulo 256: a gain of 1 lowered by 2 becomes 255.
    value = (value + static_cast<uint32_t>(delta)) & 0xFF;
    for (int i = 0; i < 8; ++i) {
      const size_t b = bit + static_cast<size_t>(i);
      const char mask = static_cast<char>(1 << (7 - b % 8));
      const bool set = (value >> (7 - i)) & 1;
      mp3[frame + b / 8] = static_cast<char>(set ? (mp3[frame + b / 8] | mask)
                                                 : (mp3[frame + b / 8] & ~mask));
    }
  }
}

// The first frame of a file without an Info frame made into a VBRI frame stating frames.
std::string WithVbri(std::string mp3, uint32_t frames) {
  const std::vector<Mp3Frame> list = FramesOf(mp3);
  // The explicit length 6 keeps the zero bytes of the literal.
  const std::string vbri = "VBRI" + std::string("\x00\x01\x04\x4E\x00\x4B", 6) +
                           Be32(static_cast<uint32_t>(mp3.size())) + Be32(frames) +
                           std::string(8, '\0');
  std::fill(mp3.begin() + 4, mp3.begin() + static_cast<long>(list[0].length), '\0');
  // 36 is just past the header and 32 bytes of side information. As many bytes are replaced as
  // inserted, so the file size stated in the header stays right.
  mp3.replace(36, vbri.size(), vbri);
  return mp3;
}

AuditFixture Fault(const std::string& name, std::string bytes, std::vector<std::string> kinds,
                   std::string repaired = "") {
  return {name, std::move(bytes), std::move(kinds), "problems", std::move(repaired)};
}

AuditFixture Clean(const std::string& name, std::string bytes) {
  return {name, std::move(bytes), {}, "clean", ""};
}

}  // namespace

// CRC-16 computed bit by bit, low bit first, with the reflected polynomial 0xA001 and a start
// value of 0. A single byte 0x01 gives 0xC0C1; empty input gives 0.
uint32_t ReferenceLameCrc(const std::string& bytes) {
  uint32_t crc = 0;
  for (unsigned char byte : bytes) {
    for (int bit = 0; bit < 8; ++bit) {
      const bool feedback = ((crc ^ (byte >> bit)) & 1) != 0;
      crc >>= 1;
      if (feedback) crc ^= 0xA001;
    }
  }
  return crc;
}

// Pads the name with zeros or cuts it to its 9-byte field, so nothing after it moves. The tag CRC
// covers the first 190 bytes, the name included, so it is recomputed after the replacement and
// stored high byte first.
std::string WithEncoder(std::string mp3, const std::string& encoder) {
  mp3.replace(kLameOffset, 9, (encoder + std::string(9, '\0')).substr(0, 9));
  const uint32_t crc = ReferenceLameCrc(mp3.substr(0, kLameOffset + 34));
  mp3[kLameOffset + 34] = static_cast<char>(crc >> 8);
  mp3[kLameOffset + 35] = static_cast<char>(crc & 0xFF);
  return mp3;
}

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<AuditFixture>& AuditFixtures() {
  static const std::vector<AuditFixture> fixtures = [] {
    const std::string mp3 = EncodeMp3({.seconds = 1});
    const std::vector<Mp3Frame> frames = FramesOf(mp3);
    const std::string plain = EncodeMp3({.infoFrame = false, .seconds = 1});
    const std::vector<Mp3Frame> plainFrames = FramesOf(plain);
    const std::string at48 = EncodeMp3({.sampleRate = 48000, .infoFrame = false});
    const std::string id3v1 = Id3v1Tag({.title = "Title", .genre = 17});
    // Junk with a false sync whose header looks valid: the real first frame comes after it.
    const std::string junk = std::string("\xFF\xFB\x90\x64", 4) + std::string(300, 'j');
    std::string flipped = mp3;
    // Byte 200 lies beyond the header and side information, so the frame is still found, but the
    // audio no longer matches the stored music CRC.
    flipped[frames[5].offset + 200] ^= 0x20;
    std::string badTagCrc = mp3;
    badTagCrc[kLameOffset + 35] ^= 1;
    std::string protectedBad = EncodeMp3({.crc = true, .seconds = 1});
    const std::vector<Mp3Frame> protectedFrames = FramesOf(protectedBad);
    protectedBad[protectedFrames[4].offset + 8] ^= 0x01;  // side information
    std::string gained = mp3;
    // Starts at 1 to leave the Info frame, and with it the stored music CRC, as encoded.
    for (size_t i = 1; i < frames.size(); ++i) AddToGlobalGain(gained, frames[i].offset, -2);
    const std::string lavc = WithEncoder(mp3, "Lavc58.91");
    std::string lavcFlipped = lavc;
    lavcFlipped[frames[5].offset + 200] ^= 0x20;
    // A frame's start, so whatever is inserted here falls between two whole frames.
    const size_t middle = frames[frames.size() / 2].offset;
    const size_t plainMiddle = plainFrames[plainFrames.size() / 2].offset;

    // One kind of damage can call for several kinds: 77 bytes put between frames upset the stated
    // byte count and the music CRC, but not the frame count. Both VBRI counts, with and without
    // the header frame itself, are expected to pass.
    return std::vector<AuditFixture>{
        Clean("clean", mp3),
        Clean("clean_without_info_frame", plain),
        Clean("id3v24_footer", Id3v24WithFooter(200) + mp3),
        Clean("id3v24_appended", mp3 + Id3v24WithFooter(200)),
        Clean("apev1_without_header", mp3 + ApeTag(false, 1000) + id3v1),
        Clean("apev2_without_header", mp3 + ApeFooterTag({{"Title", "Hello"}})),
        Clean("lyrics3v2_before_id3v1", mp3 + Lyrics3v2Tag("IND00003110") + id3v1),
        Clean("lavc_tag", lavc),
        Clean("vbri_header", WithVbri(plain, static_cast<uint32_t>(plainFrames.size() - 1))),
        Clean("vbri_header_counting_itself",
              WithVbri(plain, static_cast<uint32_t>(plainFrames.size()))),
        Clean("free_format", SilentFrames(0xFB, 0x04, 0xC0, 500, 30)),
        Clean("mp3gain", gained + ApeFooterTag({{"MP3GAIN_MINMAX", "100,200"},
                                               {"MP3GAIN_UNDO", "-002,-002,N"}})),
        Fault("mp3gain_with_junk", gained + std::string(333, 'x') +
                                       ApeFooterTag({{"MP3GAIN_MINMAX", "100,200"}}),
              {"junk_after_audio"}, gained),
        Fault("truncated_cbr", plain.substr(0, plain.size() - 50), {"truncated_frame"},
              plain.substr(0, plainFrames.back().offset)),
        Fault("truncated_with_info_frame", mp3.substr(0, mp3.size() - 50) + id3v1,
              {"truncated_frame", "xing_frames", "xing_bytes", "music_length"},
              mp3.substr(0, frames.back().offset)),
        Fault("empty", "", {"no_audio"}),
        Fault("only_id3v2", Id3v2Tag(3, 0, 100), {"no_audio"}),
        Fault("only_id3v1", id3v1, {"no_audio"}),
        {"wav", WavBytes({.frames = 4000}), {"not_mpeg_riff"}, "not_mpeg", ""},
        {"layer2", SilentFrames(0xFD, 0x84, 0xC0, 384, 30), {"layer_2_stream"}, "not_mpeg", ""},
        Fault("junk_before_first_frame", junk + mp3, {"junk_before_audio"}, mp3),
        Fault("junk_among_frames", mp3.substr(0, middle) + std::string(77, '\0') + mp3.substr(middle),
              {"junk_in_audio", "xing_bytes", "music_crc"}, mp3),
        Fault("junk_after_last_frame", mp3 + std::string(333, 'x') + id3v1, {"junk_after_audio"},
              mp3),
        Fault("sample_rate_change", plain + at48, {"sample_rate_change"}),
        Fault("duplicate_id3v1", mp3 + id3v1 + id3v1, {"duplicate_id3v1"}, mp3),
        Fault("two_id3v2", Id3v2Tag(3, 0, 20) + Id3v2Tag(3, 0, 20) + mp3, {"second_id3v2"}),
        Fault("id3v2_among_frames",
              plain.substr(0, plainMiddle) + Id3v2Tag(3, 0, 50) + plain.substr(plainMiddle),
              {"id3v2_in_audio"}),
        Fault("frame_crc", protectedBad, {"frame_crc", "music_crc"}),
        Fault("vbri_frames", WithVbri(plain, 5), {"vbri_frames"}),
        Fault("vbr_without_header", EncodeMp3({.vbr = true, .infoFrame = false}),
              {"vbr_without_header"}),
        Fault("lame_tag_crc", badTagCrc, {"lame_tag_crc"}, mp3),
        Fault("music_crc", flipped, {"music_crc"}),
        Fault("lavc_music_crc", lavcFlipped, {"music_crc"}),
    };
  }();
  return fixtures;
}

// Returns an empty list when the handle cannot be made or the file cannot be opened; a decoding
// error ends the list at the frames read so far.
std::vector<std::string> DecodedFrames(const std::string& path) {
  std::vector<std::string> frames;
  mpg123_init();
  int error = 0;
  mpg123_handle* handle = mpg123_new(nullptr, &error);
  if (handle == nullptr) return frames;
  mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  // Gapless decoding would trim the encoder's delay and padding from the output, as stated in the
  // Info frame.
  mpg123_param(handle, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
  if (mpg123_open(handle, path.c_str()) == MPG123_OK) {
    off_t number = 0;
    unsigned char* audio = nullptr;
    size_t bytes = 0;
    // MPG123_NEW_FORMAT announces an output format, as at the start of a stream, and is no reason
    // to stop.
    for (int status; (status = mpg123_decode_frame(handle, &number, &audio, &bytes)) == MPG123_OK ||
                     status == MPG123_NEW_FORMAT;) {
      // The samples are copied because the buffer belongs to the handle and is reused by the next
      // call.
      if (bytes > 0) frames.emplace_back(reinterpret_cast<const char*>(audio), bytes);
    }
    mpg123_close(handle);
  }
  mpg123_delete(handle);
  return frames;
}

}  // namespace audit_test
