// Mapping of the engine's configuration record onto LAME's settings.
#include <lame/lame.h>

#include "engine/engine_stream.h"

namespace {

// Sample rates MPEG audio carries (MPEG-1, MPEG-2 and MPEG-2.5).
constexpr uint32_t kMpegSampleRates[] = {48000, 44100, 32000, 24000, 22050,
                                         16000, 12000, 11025, 8000};

bool IsMpegSampleRate(uint32_t rate) {
  for (uint32_t mpegRate : kMpegSampleRates) {
    if (rate == mpegRate) return true;
  }
  return false;
}

MPEG_mode LameMode(int32_t mode) {
  switch (mode) {
    case BE_MP3_MODE_STEREO:
      return STEREO;
    case BE_MP3_MODE_MONO:
      return MONO;
    case BE_MP3_MODE_DUALCHANNEL:  // LAME has no dual-channel encoding; plain stereo is closest
      return STEREO;
    default:
      return JOINT_STEREO;
  }
}

// The quality word holds the level in its low byte and that byte's complement in its high
// byte; anything else leaves LAME's default quality.
void SetQuality(lame_global_flags* lame, uint16_t qualityWord) {
  const uint8_t level = qualityWord & 0xFF;
  const uint8_t check = qualityWord >> 8;
  if (static_cast<uint8_t>(~level) == check && level <= 9) lame_set_quality(lame, level);
}

bool SetBitRates(const BE_CONFIG& config, lame_global_flags* lame) {
  const auto& c = config.format.LHV1;
  if (!c.bEnableVBR || c.nVbrMethod == VBR_METHOD_NONE) {
    lame_set_VBR(lame, vbr_off);
    lame_set_brate(lame, static_cast<int>(c.dwBitrate));
    return true;
  }
  switch (c.nVbrMethod) {
    case VBR_METHOD_DEFAULT:
      lame_set_VBR(lame, vbr_default);
      break;
    case VBR_METHOD_OLD:
      lame_set_VBR(lame, vbr_rh);
      break;
    case VBR_METHOD_NEW:
    case VBR_METHOD_MTRH:
      lame_set_VBR(lame, vbr_mtrh);
      break;
    case VBR_METHOD_ABR:
      lame_set_VBR(lame, vbr_abr);
      lame_set_VBR_mean_bitrate_kbps(lame, static_cast<int>((c.dwVbrAbr_bps + 500) / 1000));
      break;
    default:
      return false;
  }
  if (c.nVBRQuality < 0 || c.nVBRQuality > 9) return false;
  lame_set_VBR_q(lame, c.nVBRQuality);
  // A range given upside down is read as the range between the two rates.
  uint32_t low = c.dwBitrate;
  uint32_t high = c.dwMaxBitrate;
  if (low > high && high != 0) {
    const uint32_t swap = low;
    low = high;
    high = swap;
  }
  if (low != 0) lame_set_VBR_min_bitrate_kbps(lame, static_cast<int>(low));
  if (high != 0) lame_set_VBR_max_bitrate_kbps(lame, static_cast<int>(high));
  return true;
}

}  // namespace

int ChannelsForMode(int32_t mode) {
  return mode == BE_MP3_MODE_MONO ? 1 : 2;
}

// dwMpegVersion, dwPsyModel and nPreset are not used: the output sample rate decides the MPEG
// version, LAME has one psychoacoustic model, and every setting comes from the fields below.
BE_ERR ConfigureLame(const BE_CONFIG& config, lame_global_flags* lame) {
  if (config.dwConfig != BE_CONFIG_LAME) return BE_ERR_INVALID_FORMAT;
  const auto& c = config.format.LHV1;
  if (c.dwStructVersion < 1 || c.dwSampleRate == 0) return BE_ERR_INVALID_FORMAT_PARAMETERS;

  lame_set_in_samplerate(lame, static_cast<int>(c.dwSampleRate));
  // Without an explicit output rate LAME lowers the rate for low bit rates; the MP3 keeps the
  // input rate whenever MPEG audio can carry it, and LAME chooses only for rates it cannot.
  if (c.dwReSampleRate != 0) {
    lame_set_out_samplerate(lame, static_cast<int>(c.dwReSampleRate));
  } else if (IsMpegSampleRate(c.dwSampleRate)) {
    lame_set_out_samplerate(lame, static_cast<int>(c.dwSampleRate));
  }
  lame_set_num_channels(lame, ChannelsForMode(c.nMode));
  lame_set_mode(lame, LameMode(c.nMode));
  if (!SetBitRates(config, lame)) return BE_ERR_INVALID_FORMAT_PARAMETERS;

  lame_set_error_protection(lame, c.bCRC ? 1 : 0);
  lame_set_copyright(lame, c.bCopyright ? 1 : 0);
  lame_set_original(lame, c.bOriginal ? 1 : 0);
  lame_set_extension(lame, c.bPrivate ? 1 : 0);
  lame_set_emphasis(lame, static_cast<int>(c.dwEmphasis));
  lame_set_strict_ISO(lame, c.bStrictIso ? 1 : 0);
  lame_set_disable_reservoir(lame, c.bNoRes ? 1 : 0);
  lame_set_bWriteVbrTag(lame, c.bWriteVBRHeader ? 1 : 0);
  SetQuality(lame, c.nQuality);
  // LAME's SSE routine for the quantizer's input adds its magnitudes in another order than its
  // C routine. LAME picks it only where its own check for SSE says yes (Windows builds) and
  // Debian's library never does; without it every build writes the same MP3s byte for byte.
  lame_set_asm_optimizations(lame, SSE, 0);

  if (lame_init_params(lame) < 0) return BE_ERR_INVALID_FORMAT_PARAMETERS;
  return BE_ERR_SUCCESSFUL;
}
