// One encoding stream of the engine library: the LAME encoder it drives and the sizes it
// announced to the caller.
#pragma once

#include <lame/lame.h>

#include <cstdint>

#include "engine/blade_enc.h"

struct EngineStream {
  lame_global_flags* lame = nullptr;
  int channels = 2;               // channels LAME encodes: 1 for mono, else 2
  uint32_t samplesPerChunk = 0;   // 16-bit samples, all channels together
  uint32_t outputBufferSize = 0;  // bytes the caller's output buffer holds
  bool flushed = false;           // beDeinitStream has run
  bool closed = false;            // beCloseStream has run
};

// Turns a configuration record into LAME settings on a fresh encoder and initialises it.
// Returns BE_ERR_SUCCESSFUL, or the error code for a record the engine cannot accept.
BE_ERR ConfigureLame(const BE_CONFIG& config, lame_global_flags* lame);

// The number of channels LAME encodes for a channel mode (BE_MP3_MODE_*).
int ChannelsForMode(int32_t mode);

// Writes the stream's final Info/Xing frame with its LAME tag over the placeholder frame at the
// start of the finished MP3 file at mp3Path (after an ID3v2 tag, if one leads the file).
// Succeeds without writing when the stream has no such frame.
BE_ERR WriteInfoFrame(const EngineStream& stream, const char* mp3Path);
