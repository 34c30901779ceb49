// The Info/Xing frame with its LAME tag, written into the finished file after the stream closed.
#include <gtest/gtest.h>

#include "tests/engine_test_support.h"
#include "tests/temp_dir.h"

using namespace engine_test;

namespace {

// Reads four bytes, most significant first; at + 3 must lie inside text. The cast to uint8_t keeps
// a byte such as 0xFF from being sign-extended over the higher bits. Bytes 00 00 01 2C give 300.
uint32_t BigEndian(const std::string& text, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<uint8_t>(text[at + i]);
  return value;
}

// What ReadInfo found in a header. The tag stays empty when the frame has none, and a count the
// header does not carry stays 0.
struct InfoFields {
  std::string tag;  // "Info" or "Xing"
  uint32_t frames = 0;
  uint32_t bytes = 0;
  int delay = 0;
  int padding = 0;
  bool hasLameTag = false;
};

// Reads the Xing/Info header of the frame at offset and the LAME tag after it.
InfoFields ReadInfo(const std::string& mp3, size_t offset, size_t length) {
  InfoFields info;
  const std::string frame = mp3.substr(offset, length);
  // Searched for by name because its place follows the side information, whose length varies with
  // MPEG version and channel mode.
  size_t at = frame.find("Info");
  if (at == std::string::npos) at = frame.find("Xing");
  if (at == std::string::npos) return info;
  info.tag = frame.substr(at, 4);
  // The flag bits tell which optional fields follow, in this order: frame count, byte count, a
  // 100-byte seek table and a quality word. With all four present the LAME tag starts 8 + 4 + 4 +
  // 100 + 4 = 120 bytes after the header's name.
  const uint32_t flags = BigEndian(frame, at + 4);
  size_t field = at + 8;
  if (flags & 1) info.frames = BigEndian(frame, field), field += 4;
  if (flags & 2) info.bytes = BigEndian(frame, field), field += 4;
  if (flags & 4) field += 100;
  if (flags & 8) field += 4;
  info.hasLameTag = frame.compare(field, 4, "LAME") == 0;
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(frame[field + i]); };
  // Delay and padding share three bytes, twelve bits each. Bytes 24 05 8C give a delay of 0x240 =
  // 576 and a padding of 0x58C = 1420.
  info.delay = (byte(21) << 4) | (byte(22) >> 4);
  info.padding = ((byte(22) & 0x0F) << 8) | byte(23);
  return info;
}

// Holds for constant bit rate MPEG-1 files only, since it expects the name Info and 1152 samples
// per frame. The prefix is the number of bytes ahead of the first frame.
void ExpectCompleteInfoFrame(const std::string& path, size_t samplesPerChannel, size_t prefix) {
  const std::string mp3 = ReadFile(path);
  const std::vector<Frame> frames = Frames(mp3.substr(prefix));
  ASSERT_GT(frames.size(), 2u);
  const InfoFields info = ReadInfo(mp3, prefix, frames[0].length);
  EXPECT_EQ(info.tag, "Info");
  EXPECT_TRUE(info.hasLameTag);
  // The header's frame count leaves out the Info frame itself, whereas its byte count includes
  // that frame but not the prefix.
  EXPECT_EQ(info.frames, frames.size() - 1);
  EXPECT_EQ(info.bytes, mp3.size() - prefix);
  // Delay and padding must account for every sample the encoder added. For 101430 samples, 90
  // frames hold 103680, and a delay of 576 with a padding of 1674 brings that back to 101430.
  EXPECT_EQ((frames.size() - 1) * 1152 - static_cast<size_t>(info.delay + info.padding),
            samplesPerChannel);
  const Decoded decoded = Decode(path);
  EXPECT_TRUE(decoded.ok);
  EXPECT_EQ(decoded.samplesPerChannel, samplesPerChannel);
}

}  // namespace

TEST(InfoTag, WrittenIntoTheClosedFileWithExactLength) {
  ScopedTempDir dir;
  const std::vector<int16_t> samples = Sine(2, 44100, 2.3);
  const std::string path = dir.File("a.mp3");
  ASSERT_EQ(EncodeToFile(DefaultConfig(44100), samples, path), BE_ERR_SUCCESSFUL);
  ExpectCompleteInfoFrame(path, samples.size() / 2, 0);
}

// The two streams differ in rate, channels and length, so values taken from the first could not
// pass for the second's. Neither has its Info frame when the header call comes, and that call
// names a path but no stream.
TEST(InfoTag, VbrHeaderCallWritesTheMostRecentStream) {
  ScopedTempDir dir;
  const std::vector<int16_t> first = Sine(1, 48000, 0.5);
  const std::vector<int16_t> second = Sine(2, 44100, 1.7);
  BE_CONFIG mono = DefaultConfig(48000);
  mono.format.LHV1.nMode = BE_MP3_MODE_MONO;
  ASSERT_EQ(EncodeToFile(mono, first, dir.File("1.mp3"), InfoCall::kNone), BE_ERR_SUCCESSFUL);
  ASSERT_EQ(
      EncodeToFile(DefaultConfig(44100), second, dir.File("2.mp3"), InfoCall::kWriteVbrHeader),
      BE_ERR_SUCCESSFUL);
  ExpectCompleteInfoFrame(dir.File("2.mp3"), second.size() / 2, 0);
}

TEST(InfoTag, VbrStreamGetsXingHeaderAndExactLength) {
  ScopedTempDir dir;
  BE_CONFIG config = DefaultConfig(44100);
  config.format.LHV1.bEnableVBR = 1;
  config.format.LHV1.nVbrMethod = VBR_METHOD_MTRH;
  // With VBR on, dwBitrate is the lowest rate allowed, not a fixed one.
  config.format.LHV1.dwBitrate = 128;
  const std::vector<int16_t> samples = SineAndNoise(44100, 2.0);
  const std::string path = dir.File("v.mp3");
  ASSERT_EQ(EncodeToFile(config, samples, path), BE_ERR_SUCCESSFUL);
  const std::string mp3 = ReadFile(path);
  const std::vector<Frame> frames = Frames(mp3);
  ASSERT_FALSE(frames.empty());
  const InfoFields info = ReadInfo(mp3, 0, frames[0].length);
  EXPECT_EQ(info.tag, "Xing");
  EXPECT_EQ(info.frames, frames.size() - 1);
  EXPECT_EQ(Decode(path).samplesPerChannel, samples.size() / 2);
}

TEST(InfoTag, SkipsLeadingId3v2Tag) {
  ScopedTempDir dir;
  const std::vector<int16_t> samples = Sine(2, 44100, 1.0);
  const std::string path = dir.File("t.mp3");
  ASSERT_EQ(EncodeToFile(DefaultConfig(44100), samples, path, InfoCall::kNone), BE_ERR_SUCCESSFUL);
  // The explicit length of 10 keeps the zero bytes in the string. The last four bytes encode a
  // size of 10, so Id3v2Length gives 10 + 10 = 20, which is where the placeholder begins.
  std::string tag("ID3\x04\x00\x00\x00\x00\x00\x0A", 10);
  tag += std::string(10, '\0');  // ten bytes of padding
  dir.Write("t.mp3", tag + ReadFile(path));
  ASSERT_EQ(beWriteVBRHeader(path.c_str()), BE_ERR_SUCCESSFUL);
  ExpectCompleteInfoFrame(path, samples.size() / 2, tag.size());
}

TEST(InfoTag, RefusesFilesItCannotWriteAndLeavesThemUnchanged) {
  ScopedTempDir dir;
  const std::string path = dir.File("a.mp3");
  // Leaves a flushed, closed stream waiting, so the refusals below come from the files and not
  // from the lack of a stream.
  ASSERT_EQ(EncodeToFile(DefaultConfig(44100), Sine(2, 44100, 0.5), path, InfoCall::kNone),
            BE_ERR_SUCCESSFUL);
  EXPECT_NE(beWriteVBRHeader(dir.File("missing.mp3").c_str()), BE_ERR_SUCCESSFUL);
  // 5000 bytes exceed kMaxFrameBytes, so the placeholder read is complete and the missing frame
  // sync is what stops the write.
  const std::string notMp3 = dir.Write("text.mp3", std::string(5000, 'x'));
  EXPECT_NE(beWriteVBRHeader(notMp3.c_str()), BE_ERR_SUCCESSFUL);
  EXPECT_EQ(ReadFile(notMp3), std::string(5000, 'x'));
  // Starts with a valid frame sync but is shorter than the ten bytes PlaceholderOffset has to
  // read.
  const std::string tiny = dir.Write("tiny.mp3", std::string("\xFF\xFB\x90\x00", 4));
  EXPECT_NE(beWriteVBRHeader(tiny.c_str()), BE_ERR_SUCCESSFUL);
  EXPECT_EQ(ReadFile(tiny).size(), 4u);
  EXPECT_NE(beWriteVBRHeader(nullptr), BE_ERR_SUCCESSFUL);
}

// At CBR rates whose frames cannot hold the header LAME writes none; the call then leaves the
// file as it is and succeeds.
TEST(InfoTag, LowCbrRateHasNoInfoFrameAndFileStaysIntact) {
  ScopedTempDir dir;
  BE_CONFIG config = DefaultConfig(44100);
  config.format.LHV1.dwBitrate = 48;
  const std::string path = dir.File("low.mp3");
  ASSERT_EQ(EncodeToFile(config, Sine(2, 44100, 1.0), path, InfoCall::kNone), BE_ERR_SUCCESSFUL);
  const std::string before = ReadFile(path);
  // Success here means nothing was written: LAME returns a frame length of 0 and WriteInfoFrame
  // ends before it opens the file.
  EXPECT_EQ(beWriteVBRHeader(path.c_str()), BE_ERR_SUCCESSFUL);
  EXPECT_EQ(ReadFile(path), before);
  const std::vector<Frame> frames = Frames(before);
  ASSERT_FALSE(frames.empty());
  EXPECT_FALSE(IsInfoFrame(before, frames[0]));
  EXPECT_TRUE(Decode(path).ok);
}
