// The entry points' contract: sizes, handles, errors and the version record.
#include <gtest/gtest.h>
#include <lame/lame.h>

#include "tests/engine_test_support.h"
#include "tests/temp_dir.h"

using namespace engine_test;

TEST(EngineEntryPoints, VersionIsLamesOwn) {
  BE_VERSION version;
  // The record starts as nonzero garbage, so a field that beVersion leaves unset shows up. The
  // check that the first reserved byte is 0 passes only if the call writes that byte too.
  std::memset(&version, 0xAA, sizeof version);
  beVersion(&version);
  lame_version_t lame;
  get_lame_version_numerical(&lame);
  EXPECT_EQ(version.byMajorVersion, lame.major);
  EXPECT_EQ(version.byMinorVersion, lame.minor);
  EXPECT_STRNE(version.zHomepage, "");
  EXPECT_EQ(version.btReserved[0], 0);
}

TEST(EngineEntryPoints, ChunkAndBufferSizesFollowTheChannels) {
  uint32_t stereoChunk = 0, monoChunk = 0, bufferSize = 0;
  HBE_STREAM stream = 0;
  BE_CONFIG config = DefaultConfig(44100);
  ASSERT_EQ(beInitStream(&config, &stereoChunk, &bufferSize, &stream), BE_ERR_SUCCESSFUL);
  EXPECT_NE(stream, 0u);
  // Chunk sizes count 16-bit samples over both channels. An MPEG-1 Layer III frame holds 1152
  // samples per channel, so a stereo chunk is a multiple of 2 * 1152 = 2304.
  EXPECT_EQ(stereoChunk % 2304, 0u);
  // LAME's worst case for one encode call is 1.25 bytes per sample of one channel plus 7200. A
  // chunk of 2304 would need 1152 * 5 / 4 + 7200 = 8640 bytes.
  EXPECT_GE(bufferSize, stereoChunk / 2 * 5 / 4 + 7200);
  beCloseStream(stream);
  config.format.LHV1.nMode = BE_MP3_MODE_MONO;
  ASSERT_EQ(beInitStream(&config, &monoChunk, &bufferSize, &stream), BE_ERR_SUCCESSFUL);
  EXPECT_EQ(monoChunk * 2, stereoChunk);
  beCloseStream(stream);
}

TEST(EngineEntryPoints, RejectsRecordsItCannotEncode) {
  uint32_t chunk = 0, bufferSize = 0;
  // Starts nonzero so that the check for 0 below proves a failed call clears the handle.
  HBE_STREAM stream = 99;
  BE_CONFIG config = DefaultConfig(44100);
  config.dwConfig = BE_CONFIG_MP3;
  EXPECT_NE(beInitStream(&config, &chunk, &bufferSize, &stream), BE_ERR_SUCCESSFUL);
  EXPECT_EQ(stream, 0u);
  config = DefaultConfig(0);
  EXPECT_NE(beInitStream(&config, &chunk, &bufferSize, &stream), BE_ERR_SUCCESSFUL);
  config = DefaultConfig(44100);
  // VBR has to be switched on here: with it off, SetBitRates takes the constant-rate path and
  // never looks at nVbrMethod.
  config.format.LHV1.bEnableVBR = 1;
  config.format.LHV1.nVbrMethod = 17;
  EXPECT_NE(beInitStream(&config, &chunk, &bufferSize, &stream), BE_ERR_SUCCESSFUL);
  EXPECT_NE(beInitStream(nullptr, &chunk, &bufferSize, &stream), BE_ERR_SUCCESSFUL);
}

TEST(EngineEntryPoints, StreamCallsOutOfOrderAreRefused) {
  uint32_t chunk = 0, bufferSize = 0, produced = 0;
  HBE_STREAM stream = 0;
  BE_CONFIG config = DefaultConfig(44100);
  ASSERT_EQ(beInitStream(&config, &chunk, &bufferSize, &stream), BE_ERR_SUCCESSFUL);
  std::vector<int16_t> samples(chunk + 2);
  std::vector<uint8_t> output(bufferSize);
  // Two samples too many keep the stereo pairs whole, so only the size can be the reason for
  // refusal. The next call shows that the stream still works afterwards.
  EXPECT_EQ(beEncodeChunk(stream, chunk + 2, samples.data(), output.data(), &produced),
            BE_ERR_BUFFER_TOO_SMALL);
  EXPECT_EQ(beEncodeChunk(stream, chunk, samples.data(), output.data(), &produced),
            BE_ERR_SUCCESSFUL);
  // One sample is half a stereo pair, which is accepted but yields no output.
  EXPECT_EQ(beEncodeChunk(stream, 1, samples.data(), output.data(), &produced), BE_ERR_SUCCESSFUL);
  EXPECT_EQ(produced, 0u);
  EXPECT_EQ(beEncodeChunk(0, chunk, samples.data(), output.data(), &produced),
            BE_ERR_INVALID_HANDLE);
  EXPECT_EQ(beDeinitStream(stream, output.data(), &produced), BE_ERR_SUCCESSFUL);
  EXPECT_EQ(beDeinitStream(stream, output.data(), &produced), BE_ERR_INVALID_HANDLE);
  EXPECT_EQ(beEncodeChunk(stream, chunk, samples.data(), output.data(), &produced),
            BE_ERR_INVALID_HANDLE);
  EXPECT_EQ(beCloseStream(stream), BE_ERR_SUCCESSFUL);
  // Handles count upwards, so one this far above the newest has not been given out yet.
  EXPECT_EQ(beCloseStream(stream + 1000), BE_ERR_INVALID_HANDLE);
}

// A closed stream's encoder stays alive until its Info frame is written, also while other
// streams open and close (files encoded side by side); its handle is then refused, never
// taken for another stream.
TEST(EngineEntryPoints, ClosedStreamLivesUntilItsInfoFrame) {
  ScopedTempDir dir;
  uint32_t chunk = 0, bufferSize = 0, produced = 0;
  HBE_STREAM first = 0, second = 0;
  BE_CONFIG config = DefaultConfig(44100);
  ASSERT_EQ(beInitStream(&config, &chunk, &bufferSize, &first), BE_ERR_SUCCESSFUL);
  std::vector<uint8_t> output(bufferSize);
  ASSERT_EQ(beDeinitStream(first, output.data(), &produced), BE_ERR_SUCCESSFUL);
  beCloseStream(first);
  const std::string path = dir.File("b.mp3");
  // Leaves a file whose placeholder frame is still unwritten. It was encoded with the same
  // settings, so the frame of the first stream fits there; WriteInfoFrame checks only for a frame
  // sync and enough bytes, not which stream made the file.
  ASSERT_EQ(EncodeToFile(config, Sine(2, 44100, 0.2), path, InfoCall::kNone), BE_ERR_SUCCESSFUL);
  ASSERT_EQ(beInitStream(&config, &chunk, &bufferSize, &second), BE_ERR_SUCCESSFUL);
  EXPECT_NE(second, first);
  EXPECT_EQ(beWriteInfoTag(first, path.c_str()), BE_ERR_SUCCESSFUL);
  EXPECT_EQ(beWriteInfoTag(first, path.c_str()), BE_ERR_INVALID_HANDLE);
  beCloseStream(second);
}

// Once its Info frame is written a stream is released, the one closed last too (so a batch of
// many files holds no encoders of finished ones); the older call then has no stream to write.
TEST(EngineEntryPoints, StreamIsReleasedWithItsInfoFrame) {
  ScopedTempDir dir;
  const std::string path = dir.File("a.mp3");
  const BE_CONFIG config = DefaultConfig(44100);
  ASSERT_EQ(EncodeToFile(config, Sine(2, 44100, 0.2), path), BE_ERR_SUCCESSFUL);
  // Releasing the stream closed last resets that record to 0 and does not fall back to an earlier
  // one, so closed streams left over from other tests cannot be picked up here.
  EXPECT_EQ(beWriteVBRHeader(path.c_str()), BE_ERR_INVALID_HANDLE);
  ASSERT_EQ(EncodeToFile(config, Sine(2, 44100, 0.2), path, InfoCall::kWriteVbrHeader),
            BE_ERR_SUCCESSFUL);
  EXPECT_EQ(beWriteVBRHeader(path.c_str()), BE_ERR_INVALID_HANDLE);
}

// A closed stream that never gets its Info frame is released once 128 more have closed.
TEST(EngineEntryPoints, ForgottenClosedStreamIsReleased) {
  ScopedTempDir dir;
  const std::string path = dir.File("a.mp3");
  BE_CONFIG config = DefaultConfig(44100);
  uint32_t chunk = 0, bufferSize = 0, produced = 0;
  HBE_STREAM forgotten = 0;
  ASSERT_EQ(beInitStream(&config, &chunk, &bufferSize, &forgotten), BE_ERR_SUCCESSFUL);
  std::vector<uint8_t> output(bufferSize);
  // The flush matters: WriteInfoFrame also answers BE_ERR_INVALID_HANDLE for a stream that was
  // never flushed, and the last check would then pass without any release.
  beDeinitStream(forgotten, output.data(), &produced);
  beCloseStream(forgotten);
  // If the forgotten stream was close number n, the last pass brings the count to n + 128. The
  // difference reaches kKeptClosedStreams and the registry removes it; these streams count
  // although they encoded nothing.
  for (int i = 0; i < 128; ++i) {
    HBE_STREAM other = 0;
    ASSERT_EQ(beInitStream(&config, &chunk, &bufferSize, &other), BE_ERR_SUCCESSFUL);
    beCloseStream(other);
  }
  ASSERT_EQ(EncodeToFile(config, Sine(2, 44100, 0.2), path, InfoCall::kNone), BE_ERR_SUCCESSFUL);
  EXPECT_EQ(beWriteInfoTag(forgotten, path.c_str()), BE_ERR_INVALID_HANDLE);
}
