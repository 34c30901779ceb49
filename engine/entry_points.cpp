// The seven entry points of the engine library, on LAME. The stand-in libraries for tests are
// built from the same sources with one entry point left out (ENGINE_OMIT_<name>).
#include <lame/lame.h>

#include <cstring>
#include <new>

#include "engine/blade_enc.h"
#include "engine/engine_stream.h"
#include "engine/stream_registry.h"

namespace {

// Samples per channel handed over in one chunk: eight MPEG-1 Layer III frames.
constexpr uint32_t kFramesPerChunk = 8;
constexpr uint32_t kSamplesPerFrame = 1152;
// LAME's own bound for the MP3 bytes of n samples per channel is 1.25 n + 7200; the last
// term also covers the flush.
constexpr uint32_t kFlushBytes = 7200;

// The version of this library's interface, and its release date.
constexpr uint8_t kInterfaceMajor = 1;
constexpr uint8_t kInterfaceMinor = 0;
constexpr uint8_t kReleaseDay = 15;
constexpr uint8_t kReleaseMonth = 12;
constexpr uint16_t kReleaseYear = 2026;

// A stream that can still take samples, or null.
EngineStream* OpenStream(HBE_STREAM handle) {
  EngineStream* stream = FindStream(handle);
  return stream == nullptr || stream->flushed || stream->closed ? nullptr : stream;
}

}  // namespace

#ifndef ENGINE_OMIT_beInitStream
BE_ERR beInitStream(BE_CONFIG* config, uint32_t* samplesPerChunk, uint32_t* outputBufferSize,
                    HBE_STREAM* handle) {
  if (config == nullptr || samplesPerChunk == nullptr || outputBufferSize == nullptr ||
      handle == nullptr) {
    return BE_ERR_INVALID_FORMAT_PARAMETERS;
  }
  *handle = 0;
  EngineStream* stream = new (std::nothrow) EngineStream;
  if (stream == nullptr) return BE_ERR_NO_MORE_HANDLES;
  stream->lame = lame_init();
  const BE_ERR result =
      stream->lame == nullptr ? BE_ERR_NO_MORE_HANDLES : ConfigureLame(*config, stream->lame);
  if (result != BE_ERR_SUCCESSFUL) {
    if (stream->lame != nullptr) lame_close(stream->lame);
    delete stream;
    return result;
  }
  const uint32_t perChannel = kFramesPerChunk * kSamplesPerFrame;
  stream->channels = ChannelsForMode(config->format.LHV1.nMode);
  stream->samplesPerChunk = perChannel * static_cast<uint32_t>(stream->channels);
  stream->outputBufferSize = perChannel + perChannel / 4 + kFlushBytes;
  *handle = RegisterStream(stream);
  *samplesPerChunk = stream->samplesPerChunk;
  *outputBufferSize = stream->outputBufferSize;
  return BE_ERR_SUCCESSFUL;
}
#endif

BE_ERR beEncodeChunk(HBE_STREAM handle, uint32_t sampleCount, const int16_t* samples,
                     uint8_t* output, uint32_t* outputBytes) {
  EngineStream* stream = OpenStream(handle);
  if (stream == nullptr) return BE_ERR_INVALID_HANDLE;
  if (outputBytes == nullptr || output == nullptr || (samples == nullptr && sampleCount != 0)) {
    return BE_ERR_INVALID_FORMAT_PARAMETERS;
  }
  *outputBytes = 0;
  if (sampleCount > stream->samplesPerChunk) return BE_ERR_BUFFER_TOO_SMALL;
  const int perChannel = static_cast<int>(sampleCount) / stream->channels;
  if (perChannel == 0) return BE_ERR_SUCCESSFUL;
  // LAME only reads the samples, though its declarations do not say so.
  short* pcm = const_cast<short*>(reinterpret_cast<const short*>(samples));
  const int size = static_cast<int>(stream->outputBufferSize);
  const int produced =
      stream->channels == 1
          ? lame_encode_buffer(stream->lame, pcm, pcm, perChannel, output, size)
          : lame_encode_buffer_interleaved(stream->lame, pcm, perChannel, output, size);
  if (produced < 0) return BE_ERR_BUFFER_TOO_SMALL;
  *outputBytes = static_cast<uint32_t>(produced);
  return BE_ERR_SUCCESSFUL;
}

BE_ERR beDeinitStream(HBE_STREAM handle, uint8_t* output, uint32_t* outputBytes) {
  EngineStream* stream = OpenStream(handle);
  if (stream == nullptr) return BE_ERR_INVALID_HANDLE;
  if (output == nullptr || outputBytes == nullptr) return BE_ERR_INVALID_FORMAT_PARAMETERS;
  *outputBytes = 0;
  const int produced =
      lame_encode_flush(stream->lame, output, static_cast<int>(stream->outputBufferSize));
  if (produced < 0) return BE_ERR_BUFFER_TOO_SMALL;
  stream->flushed = true;
  *outputBytes = static_cast<uint32_t>(produced);
  return BE_ERR_SUCCESSFUL;
}

BE_ERR beCloseStream(HBE_STREAM handle) {
  EngineStream* stream = FindStream(handle);
  if (stream == nullptr) return BE_ERR_INVALID_HANDLE;
  if (!stream->closed) FinishEncoder(*stream);
  CloseStream(handle);
  return BE_ERR_SUCCESSFUL;
}

#ifndef ENGINE_OMIT_beVersion
void beVersion(BE_VERSION* version) {
  if (version == nullptr) return;
  std::memset(version, 0, sizeof *version);
  lame_version_t lame;
  get_lame_version_numerical(&lame);
  version->byDLLMajorVersion = kInterfaceMajor;
  version->byDLLMinorVersion = kInterfaceMinor;
  version->byMajorVersion = static_cast<uint8_t>(lame.major);
  version->byMinorVersion = static_cast<uint8_t>(lame.minor);
  version->byDay = kReleaseDay;
  version->byMonth = kReleaseMonth;
  version->wYear = kReleaseYear;
  std::strncpy(version->zHomepage, get_lame_url(), BE_MAX_HOMEPAGE);
  version->byAlphaLevel = static_cast<uint8_t>(lame.alpha);
  version->byBetaLevel = static_cast<uint8_t>(lame.beta);
}
#endif

#ifndef ENGINE_OMIT_beWriteVBRHeader
// Writes the Info frame of the stream closed most recently, which is then released.
BE_ERR beWriteVBRHeader(const char* mp3Path) {
  HBE_STREAM handle = 0;
  EngineStream* stream = LastClosedStream(&handle);
  if (stream == nullptr) return BE_ERR_INVALID_HANDLE;
  const BE_ERR result = WriteInfoFrame(*stream, mp3Path);
  if (result == BE_ERR_SUCCESSFUL) ReleaseClosedStream(handle);
  return result;
}
#endif

#ifndef ENGINE_OMIT_beWriteInfoTag
BE_ERR beWriteInfoTag(HBE_STREAM handle, const char* mp3Path) {
  EngineStream* stream = FindStream(handle);
  if (stream == nullptr) return BE_ERR_INVALID_HANDLE;
  const BE_ERR result = WriteInfoFrame(*stream, mp3Path);
  ReleaseClosedStream(handle);
  return result;
}
#endif
