// The encoder's side of the engine library's interface: its entry points as the encoder holds
// them, and the engine configuration made from the settings and a source's format. Only the
// encoder (and its tests) use the engine's own types.
#pragma once

#include "encoder/encoder_settings.h"
#include "encoder/wave_source.h"
#include "engine/blade_enc.h"

// The engine's entry points; the first four and beWriteVBRHeader are required.
struct EngineEntryPoints {
  BEINITSTREAM beInitStream = nullptr;
  BEENCODECHUNK beEncodeChunk = nullptr;
  BEDEINITSTREAM beDeinitStream = nullptr;
  BECLOSESTREAM beCloseStream = nullptr;
  BEVERSION beVersion = nullptr;  // optional
  BEWRITEVBRHEADER beWriteVBRHeader = nullptr;
  BEWRITEINFOTAG beWriteInfoTag = nullptr;  // optional
};

// The engine's configuration for a source of the given format.
void FillEngineConfig(const EncoderSettings& settings, const WaveFormat& format,
                      BE_CONFIG& config);
