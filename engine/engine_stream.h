// One encoding stream of the engine library: the LAME encoder it drives and the sizes it
// announced to the caller.
#pragma once

#include <lame/lame.h>

#include <cstdint>

#include "engine/blade_enc.h"

#include <cstddef>

// Room for the largest Layer III frame (1441 bytes: 320 kbps at 32 kHz, padded), twice over.
constexpr size_t kMaxInfoFrameBytes = 2880;

struct EngineStream {
  lame_global_flags* lame = nullptr;  // released when the stream closes
  int channels = 2;               // channels LAME encodes: 1 for mono, else 2
  uint32_t samplesPerChunk = 0;   // 16-bit samples, all channels together
  uint32_t outputBufferSize = 0;  // bytes the caller's output buffer holds
  bool flushed = false;           // beDeinitStream has run
  bool closed = false;            // beCloseStream has run
  // The final Info frame, taken from the encoder when the stream closes, so that a closed
  // stream waiting for it to be written holds a few kilobytes rather than a whole encoder.
  // Its size as LAME states it: 0 for none, more than kMaxInfoFrameBytes when it did not fit.
  size_t infoFrameBytes = 0;
  unsigned char infoFrame[kMaxInfoFrameBytes];
};

// Turns a configuration record into LAME settings on a fresh encoder and initialises it.
// Returns BE_ERR_SUCCESSFUL, or the error code for a record the engine cannot accept.
BE_ERR ConfigureLame(const BE_CONFIG& config, lame_global_flags* lame);

// The number of channels LAME encodes for a channel mode (BE_MP3_MODE_*).
int ChannelsForMode(int32_t mode);

// Takes the final Info frame from a flushed stream's encoder and releases the encoder; a stream
// closed before its flush has no frame.
void FinishEncoder(EngineStream& stream);

// Writes the stream's final Info/Xing frame with its LAME tag over the placeholder frame at the
// start of the finished MP3 file at mp3Path (after an ID3v2 tag, if one leads the file).
// Succeeds without writing when the stream has no such frame.
BE_ERR WriteInfoFrame(EngineStream& stream, const char* mp3Path);
