// The encoding engine's published interface: its configuration and version records, the
// constants the program uses, and the seven entry points. Shared by the engine library
// (engine/) and the program's adapter (encoder/encoder_engine.*), which loads it at run time.
#pragma once

#include <cstddef>
#include <cstdint>

// Configuration kinds (BE_CONFIG::dwConfig).
constexpr uint32_t BE_CONFIG_MP3 = 0;
constexpr uint32_t BE_CONFIG_LAME = 256;

// Error codes returned by every entry point but beVersion.
constexpr uint32_t BE_ERR_SUCCESSFUL = 0x00000000;
constexpr uint32_t BE_ERR_INVALID_FORMAT = 0x00000001;
constexpr uint32_t BE_ERR_INVALID_FORMAT_PARAMETERS = 0x00000002;
constexpr uint32_t BE_ERR_NO_MORE_HANDLES = 0x00000003;
constexpr uint32_t BE_ERR_INVALID_HANDLE = 0x00000004;
constexpr uint32_t BE_ERR_BUFFER_TOO_SMALL = 0x00000005;

// Channel modes (nMode).
constexpr int32_t BE_MP3_MODE_STEREO = 0;
constexpr int32_t BE_MP3_MODE_JSTEREO = 1;
constexpr int32_t BE_MP3_MODE_DUALCHANNEL = 2;
constexpr int32_t BE_MP3_MODE_MONO = 3;

// MPEG versions (dwMpegVersion).
constexpr uint32_t MPEG1 = 1;
constexpr uint32_t MPEG2 = 0;

// Presets (nPreset); only "none" is used by the program.
constexpr int32_t LQP_NOPRESET = -1;

// Variable-bit-rate methods (nVbrMethod).
constexpr int32_t VBR_METHOD_NONE = -1;
constexpr int32_t VBR_METHOD_DEFAULT = 0;
constexpr int32_t VBR_METHOD_OLD = 1;
constexpr int32_t VBR_METHOD_NEW = 2;
constexpr int32_t VBR_METHOD_MTRH = 3;
constexpr int32_t VBR_METHOD_ABR = 4;

// Current version and size of the LHV1 form.
constexpr uint32_t CURRENT_STRUCT_VERSION = 1;
constexpr uint32_t CURRENT_STRUCT_SIZE = 331;

constexpr size_t BE_MAX_HOMEPAGE = 128;

using BE_ERR = uint32_t;
// A stream handle; 0 is never a valid stream.
using HBE_STREAM = uintptr_t;

#pragma pack(push, 1)

struct BE_CONFIG {
  uint32_t dwConfig;  // BE_CONFIG_LAME for the LHV1 form below
  union {
    struct {
      uint32_t dwStructVersion;
      uint32_t dwStructSize;
      uint32_t dwSampleRate;    // sample rate of the input samples, Hz
      uint32_t dwReSampleRate;  // output sample rate, 0 for none
      int32_t nMode;            // BE_MP3_MODE_*
      uint32_t dwBitrate;       // CBR rate, or VBR/ABR minimum, kbps
      uint32_t dwMaxBitrate;    // VBR/ABR maximum, kbps
      int32_t nPreset;
      uint32_t dwMpegVersion;
      uint32_t dwPsyModel;
      uint32_t dwEmphasis;
      int32_t bPrivate;
      int32_t bCRC;
      int32_t bCopyright;
      int32_t bOriginal;
      int32_t bWriteVBRHeader;
      int32_t bEnableVBR;
      int32_t nVBRQuality;    // 0 best to 9 worst
      uint32_t dwVbrAbr_bps;  // ABR target, bits per second
      int32_t nVbrMethod;     // VBR_METHOD_*
      int32_t bNoRes;         // no bit reservoir
      int32_t bStrictIso;
      // Low byte: quality 0 (best) to 9; high byte: its complement, else the default applies.
      uint16_t nQuality;
      uint8_t btReserved[237];
    } LHV1;
  } format;
};

struct BE_VERSION {
  uint8_t byDLLMajorVersion;  // version of this library's interface
  uint8_t byDLLMinorVersion;
  uint8_t byMajorVersion;  // version of the encoder inside
  uint8_t byMinorVersion;
  uint8_t byDay;  // release date
  uint8_t byMonth;
  uint16_t wYear;
  char zHomepage[BE_MAX_HOMEPAGE + 1];
  uint8_t byAlphaLevel;
  uint8_t byBetaLevel;
  uint8_t byMMXEnabled;
  uint8_t btReserved[125];
};

#pragma pack(pop)

static_assert(sizeof(BE_CONFIG) == CURRENT_STRUCT_SIZE);
static_assert(offsetof(BE_CONFIG, format.LHV1.nQuality) == 92);
static_assert(sizeof(BE_VERSION) == 265);
static_assert(offsetof(BE_VERSION, byMajorVersion) == 2);

// Pointer types of the entry points, for resolving them by name at run time.
using BEINITSTREAM = BE_ERR (*)(BE_CONFIG* config, uint32_t* samplesPerChunk,
                                uint32_t* outputBufferSize, HBE_STREAM* stream);
using BEENCODECHUNK = BE_ERR (*)(HBE_STREAM stream, uint32_t sampleCount, const int16_t* samples,
                                 uint8_t* output, uint32_t* outputBytes);
using BEDEINITSTREAM = BE_ERR (*)(HBE_STREAM stream, uint8_t* output, uint32_t* outputBytes);
using BECLOSESTREAM = BE_ERR (*)(HBE_STREAM stream);
using BEVERSION = void (*)(BE_VERSION* version);
using BEWRITEVBRHEADER = BE_ERR (*)(const char* mp3Path);
using BEWRITEINFOTAG = BE_ERR (*)(HBE_STREAM stream, const char* mp3Path);

// The engine library exports exactly these entry points: on Windows by dllexport (which also
// keeps the linker from exporting every other symbol), elsewhere by default visibility in a
// library built with hidden visibility.
#if defined(_WIN32)
#define BE_EXPORT extern "C" __declspec(dllexport)
#else
#define BE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// The entry points. samplesPerChunk counts 16-bit samples (all channels together);
// sampleCount passed to beEncodeChunk may be any number up to it.
BE_EXPORT BE_ERR beInitStream(BE_CONFIG* config, uint32_t* samplesPerChunk,
                              uint32_t* outputBufferSize, HBE_STREAM* stream);
BE_EXPORT BE_ERR beEncodeChunk(HBE_STREAM stream, uint32_t sampleCount, const int16_t* samples,
                               uint8_t* output, uint32_t* outputBytes);
BE_EXPORT BE_ERR beDeinitStream(HBE_STREAM stream, uint8_t* output, uint32_t* outputBytes);
BE_EXPORT BE_ERR beCloseStream(HBE_STREAM stream);
BE_EXPORT void beVersion(BE_VERSION* version);
BE_EXPORT BE_ERR beWriteVBRHeader(const char* mp3Path);
BE_EXPORT BE_ERR beWriteInfoTag(HBE_STREAM stream, const char* mp3Path);
