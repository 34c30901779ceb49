/*
 * Encodes WAV audio to MP3 through an engine library loaded at run time. A source is opened and
 * checked, then its samples are read in chunks, converted in place to 16-bit mono or stereo,
 * handed to the engine, and the MP3 bytes written to a temporary file. Load must succeed before
 * any engine call, and each stream runs through init, encode, deinit and close before its Info
 * frame is written. The entry points and the settings are shared by all encodes of one object,
 * while stream, buffers and file belong to a single encode.
 */
#include "encoder/encoder_engine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "core/fatal.h"
#include "core/progress_sink.h"
#include "encoder/engine_interface.h"
#include "core/downmix.h"
#include "encoder/sample_convert.h"
#include "files/disk_file.h"
#include "files/file_ops.h"
#include "files/path.h"
#include "files/path_text.h"

namespace {

// Indexed by EncodeError code, so the order must follow the enum; the static_assert in ErrorName
// checks the number of names, not their order.
constexpr const char* kErrorNames[] = {
    "Success",
    "Aborted by the user",
    "lame_enc.dll does not exist",
    "lame_enc.dll does not contain a required function",
    "The source file does not exist",
    "The source file does not contain audio data",
    "Failed to create the target file",
    "Failed to write data to the target file",
    "Failed to open the encoding stream",
    "Failed to close the encoding stream",
    "Failed to encode a chunk",
    "Out of memory",
    "Failed to read audio data from the source",
    "The source file's audio format is not supported",
};

// A C-heap block freed when it goes out of scope.
struct HeapBlock {
  // Must come from the C heap or be null, since the destructor passes it to free. Copying a block
  // would free it twice.
  void* data = nullptr;
  ~HeapBlock() { free(data); }
};

template <class T>
T Resolve(platform::LibraryHandle library, const char* name) {
  return reinterpret_cast<T>(platform::LibrarySymbol(library, name));
}

// The format the samples are stored in, with an extensible record resolved to its subformat.
WaveFormat StoredFormat(const WaveSource& source, WaveFormat format) {
  format.formatTag = source.SampleFormatTag();
  return format;
}

// Zero channels are refused here because EncodeChunks divides by the number of kept channels when
// samples are wider than 16 bits.
bool Supported(const WaveFormat& format) {
  return format.channels != 0 &&
         SampleTypeOf(format.formatTag, format.bitsPerSample) != SampleType::kUnsupported;
}

// The engine's mode for a stereo source.
int32_t EngineModeOf(ChannelMode mode) {
  switch (mode) {
    case ChannelMode::kStereo:
      return BE_MP3_MODE_STEREO;
    case ChannelMode::kMono:
      return BE_MP3_MODE_MONO;
    case ChannelMode::kJointStereo:
      // Leaves the switch for the joint stereo return below, which also takes any value outside
      // the enum.
      break;
  }
  return BE_MP3_MODE_JSTEREO;
}

}  // namespace

bool ProcessorRunsX86_64V3() {
#if defined(__x86_64__)
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
         __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
#else
  return false;
#endif
}

// Filled by beInitStream, apart from mode, which is copied from the configuration. A handle of 0
// counts as a failed open.
struct EncoderEngine::OpenStream {
  HBE_STREAM handle = 0;
  // Counts 16-bit samples over all channels, not frames: 2304 means 1152 stereo frames.
  uint32_t samplesPerChunk = 0;
  uint32_t outputSize = 0;
  int32_t mode = 0;
};

// The name's pointer is kept, not its text, so the string must outlive the encoder.
EncoderEngine::EncoderEngine(const char* libraryName)
    : libraryName_(libraryName), entry_(std::make_unique<EngineEntryPoints>()) {}

// Defined here, where EngineEntryPoints is a complete type, as the unique_ptr in the class needs
// to delete it.
EncoderEngine::~EncoderEngine() {
  Unload();
}

const char* EncoderEngine::ErrorName(int32_t code) {
  static_assert(std::size(kErrorNames) == EncodeError::kCount, "one name for each code");
  return code >= 0 && code < EncodeError::kCount ? kErrorNames[code] : "Unknown";
}

// Also resets the entry points, which would otherwise point into code no longer mapped.
void EncoderEngine::Unload() {
  platform::FreeDynamicLibrary(module_);
  module_ = nullptr;
  loaded_ = false;
  *entry_ = EngineEntryPoints();
}

// Tries the x86-64-v3 build just for the default library name, then falls back to the named
// library. Nothing here is locked, so the first successful load has to finish before several
// threads encode.
int32_t EncoderEngine::Load() {
  if (loaded_) return EncodeError::kSuccess;
  if (strcmp(libraryName_, kEngineLibraryName) == 0 && ProcessorRunsX86_64V3()) {
    module_ = platform::LoadDynamicLibrary(kEngineLibraryNameV3);
  }
  if (!module_) module_ = platform::LoadDynamicLibrary(libraryName_);
  if (!module_) return EncodeError::kNoLibrary;
  entry_->beInitStream = Resolve<BEINITSTREAM>(module_, "beInitStream");
  entry_->beEncodeChunk = Resolve<BEENCODECHUNK>(module_, "beEncodeChunk");
  entry_->beDeinitStream = Resolve<BEDEINITSTREAM>(module_, "beDeinitStream");
  entry_->beCloseStream = Resolve<BECLOSESTREAM>(module_, "beCloseStream");
  entry_->beVersion = Resolve<BEVERSION>(module_, "beVersion");
  entry_->beWriteVBRHeader = Resolve<BEWRITEVBRHEADER>(module_, "beWriteVBRHeader");
  entry_->beWriteInfoTag = Resolve<BEWRITEINFOTAG>(module_, "beWriteInfoTag");
  // beVersion and beWriteInfoTag may be missing: VersionText then returns an empty text, and
  // WriteInfoTag uses beWriteVBRHeader instead.
  if (!entry_->beInitStream || !entry_->beEncodeChunk || !entry_->beDeinitStream ||
      !entry_->beCloseStream || !entry_->beWriteVBRHeader) {
    Unload();
    return EncodeError::kMissingFunction;
  }
  loaded_ = true;
  return EncodeError::kSuccess;
}

// Leaves module_ null but sets loaded_, so a later Load returns at once and keeps these functions.
void EncoderEngine::UseEntryPoints(const EngineEntryPoints& entryPoints) {
  Unload();
  *entry_ = entryPoints;
  loaded_ = true;
}

String EncoderEngine::VersionText() {
  if (Load() != 0 || !entry_->beVersion) return String();
  BE_VERSION version;
  memset(&version, 0, sizeof(version));
  entry_->beVersion(&version);
  char text[16];
  // The minor version is padded to two digits: 3 and 9 give "3.09", 3 and 100 give "3.100".
  snprintf(text, sizeof(text), "%u.%02u", version.byMajorVersion, version.byMinorVersion);
  return String(text);
}

void FillEngineConfig(const EncoderSettings& settings, const WaveFormat& format,
                      BE_CONFIG& config) {
  // Fields not set below reach the engine as zero.
  memset(&config, 0, sizeof(config));
  config.dwConfig = BE_CONFIG_LAME;
  auto& lame = config.format.LHV1;
  lame.dwStructVersion = CURRENT_STRUCT_VERSION;
  lame.dwStructSize = CURRENT_STRUCT_SIZE;
  lame.dwSampleRate = settings.sampleRate != 0 ? settings.sampleRate : format.samplesPerSec;
  lame.dwReSampleRate = 0;
  // A mono source stays mono whatever the setting says; with more channels the setting decides,
  // and EncodeChunks mixes down to match it.
  lame.nMode = format.channels == 1 ? BE_MP3_MODE_MONO : EngineModeOf(settings.channelMode);
  bool vbr = settings.vbrMethod != VBR_METHOD_NONE;
  // With a VBR method this field carries the lower bound of the bit rate, otherwise the constant
  // rate.
  lame.dwBitrate = vbr ? settings.minBitRate : settings.cbrBitRate;
  lame.dwMaxBitrate = settings.maxBitRate;
  lame.nPreset = LQP_NOPRESET;
  lame.dwMpegVersion = MPEG1;
  lame.bCRC = settings.crcSwitch ? 0 : 1;
  lame.bWriteVBRHeader = 1;
  lame.bEnableVBR = vbr ? 1 : 0;
  lame.nVBRQuality = settings.vbrQuality;
  // The setting is multiplied by 1000 for a field in bits per second: 128 becomes 128000.
  lame.dwVbrAbr_bps = settings.vbrMethod == VBR_METHOD_ABR ? settings.abrBitRate * 1000 : 0;
  lame.nVbrMethod = settings.vbrMethod;
  lame.bStrictIso = settings.strictIso ? 1 : 0;
  // The low byte is the quality, the high byte its complement.
  uint8_t quality = static_cast<uint8_t>(settings.quality);
  // Quality 2 gives 0x02 in the low byte and 0xFD in the high one, so 0xFD02. The inner cast drops
  // the upper bits that ~ sets after promotion to int.
  lame.nQuality = static_cast<uint16_t>(quality | static_cast<uint8_t>(~quality) << 8);
}

void EncoderEngine::NameTarget(const char16_t* source, String& target) {
  if (target.IsEmpty()) {
    target.AssignW(source);
    ChangeExtension(target, u"mp3");
  } else {
    MakeAbsolute(target, FolderOf(String(source)));
  }
}

// The temporary file is local to this call, so the target is replaced only by Commit after a
// complete encode. The name in target is changed even when the encode fails.
int32_t EncoderEngine::EncodeFile(const char16_t* source, String& target,
                                  ProgressSink* progress) {
  NameTarget(source, target);
  TemporaryTarget output;
  int32_t result = EncodeFile(source, target, output, progress);
  if (result == EncodeError::kSuccess && !output.Commit()) return EncodeError::kWriteTarget;
  return result;
}

// The source is checked before EncodeStream loads the engine, so a bad source is reported as such
// even where the library is absent.
int32_t EncoderEngine::EncodeFile(const char16_t* source, const String& target,
                                  TemporaryTarget& output, ProgressSink* progress,
                                  EncodeCounts* counts) {
  WaveSource wave;
  if (wave.Open(source) != 0) return EncodeError::kNoSource;
  WaveFormat format;
  if (wave.SeekData(&format) != 0) return EncodeError::kNoAudioData;
  WaveFormat stored = StoredFormat(wave, format);
  if (!Supported(stored)) return EncodeError::kUnsupportedFormat;

  // The MP3 would replace the source, so a target that is the source under another name is
  // refused.
  if (IsSameFileW(String(source), target)) return EncodeError::kCreateTarget;
  const int32_t result = EncodeStream(wave, wave.DataSize(), stored, target, output, progress,
                                      wave.ChannelMask());
  // Filled whether the encode succeeded or not; the early returns above leave counts untouched.
  if (counts != nullptr) {
    counts->statedBytes = wave.DataSize();
    counts->readBytes = wave.DataRead();
  }
  return result;
}

int32_t EncoderEngine::EncodeStream(InputStream& source, int64_t total, const WaveFormat& format,
                                    const String& target, TemporaryTarget& output,
                                    ProgressSink* progress, uint32_t channelMask) {
  if (int32_t result = Load()) return result;
  if (!Supported(format)) return EncodeError::kUnsupportedFormat;
  DiskFile file;
  if (!output.Create(target, file)) return EncodeError::kCreateTarget;
  int32_t result = EncodeToFile(source, total, format, file, progress, channelMask);
  // The file is closed before its removal, as some systems refuse to delete an open one. After a
  // success EncodeToFile has closed it already.
  if (result != EncodeError::kSuccess) {
    file.close();
    output.Discard();
  }
  return result;
}

int32_t EncoderEngine::EncodeToFile(InputStream& source, int64_t total, const WaveFormat& format,
                                    DiskFile& file, ProgressSink* progress,
                                    uint32_t channelMask) {
  BE_CONFIG config;
  FillEngineConfig(settings, format, config);
  OpenStream stream;
  // Kept with the stream because EncodeChunks must deliver the channels the engine was opened for.
  stream.mode = config.format.LHV1.nMode;
  if (entry_->beInitStream(&config, &stream.samplesPerChunk, &stream.outputSize, &stream.handle) !=
          BE_ERR_SUCCESSFUL ||
      stream.handle == 0)
    return EncodeError::kOpenStream;

  int32_t result = EncodeChunks(source, total, format, stream, file, progress, channelMask);
  // Without beWriteInfoTag the engine writes the Info frame of the stream closed last, so the
  // close and that write stay together when files are encoded side by side.
  std::unique_lock<std::mutex> closing(lastClosedMutex_, std::defer_lock);
  if (!entry_->beWriteInfoTag) closing.lock();
  // Once open, the stream is closed on every path, failures included.
  entry_->beCloseStream(stream.handle);
  if (result != EncodeError::kSuccess) return result;
  // Data the system could not put on the disk must not pass for a finished file.
  if (!file.flush()) return EncodeError::kWriteTarget;
  // The path is taken while the file is open, and the file is closed before WriteInfoTag because
  // the engine opens it again by name.
  String path = file.pathW();
  file.close();
  if (!WriteInfoTag(stream, path)) return EncodeError::kWriteTarget;
  return EncodeError::kSuccess;
}

// Runs the read, convert, encode and write loop, then flushes the engine with beDeinitStream. The
// caller closes the stream, also after an early return from here.
int32_t EncoderEngine::EncodeChunks(InputStream& source, int64_t total, const WaveFormat& format,
                                    const OpenStream& stream, OutputStream& target,
                                    ProgressSink* progress, uint32_t channelMask) {
  SampleType type = SampleTypeOf(format.formatTag, format.bitsPerSample);
  // 3 to 8 channels are mixed down to stereo; more keep their first two.
  StereoDownmix downmix;
  const StereoDownmix* mix =
      MakeStereoDownmix(format.channels, channelMask, downmix) ? &downmix : nullptr;
  int64_t channels = format.channels;
  int64_t kept = channels < 2 ? channels : 2;
  int64_t sampleBytes = SampleBytes(type);
  // One chunk read gives the engine its chunk of 16-bit samples: every stored sample of an 8-
  // or 16-bit mono or stereo source, otherwise whole frames of which two channels are kept.
  int64_t readBytes = stream.samplesPerChunk * sampleBytes;
  if (channels > 2 || sampleBytes > 2) {
    int64_t frames = stream.samplesPerChunk / kept;
    // With 2304 samples per chunk, 16-bit stereo reads 2304 * 2 = 4608 bytes, while six channels
    // of 24 bits read 1152 * 6 * 3 = 20736. At least one frame is read, so the size cannot fall to
    // zero here.
    readBytes = (frames > 0 ? frames : 1) * channels * sampleBytes;
  }
  // Conversion happens in place, and 8-bit samples double in size: 2304 bytes read become 4608, so
  // the buffer must hold the larger of both forms.
  int64_t bufferBytes = 2 * static_cast<int64_t>(stream.samplesPerChunk);
  if (bufferBytes < readBytes) bufferBytes = readBytes;
  // readSome takes a 32-bit size, so the casts below depend on this limit.
  if (bufferBytes > INT32_MAX) return EncodeError::kOutOfMemory;

  HeapBlock output, samples;
  output.data = TryRealloc(nullptr, stream.outputSize ? stream.outputSize : 1);
  // Skipped when the first allocation failed, so the single check below covers both blocks.
  samples.data = output.data ? TryRealloc(nullptr, bufferBytes ? bufferBytes : 1) : nullptr;
  if (!samples.data) return EncodeError::kOutOfMemory;
  auto* buffer = static_cast<uint8_t*>(samples.data);
  auto* mp3 = static_cast<uint8_t*>(output.data);

  int64_t done = 0;
  uint32_t produced = 0;
  for (;;) {
    // The source decides where the data ends; total serves the progress report alone.
    int32_t got = source.readSome(buffer, static_cast<int32_t>(readBytes));
    if (got <= 0) break;
    int32_t count = ConvertToInt16(buffer, got, type, format.channels, mix);
    // The engine expects one channel here, but the converted samples still interleave two. A mono
    // source has kept at 1 and skips this.
    if (kept == 2 && stream.mode == BE_MP3_MODE_MONO)
      count = MixToMono(reinterpret_cast<int16_t*>(buffer), count);
    produced = 0;
    if (entry_->beEncodeChunk(stream.handle, count, reinterpret_cast<int16_t*>(buffer), mp3,
                             &produced) != BE_ERR_SUCCESSFUL)
      return EncodeError::kEncodeChunk;
    if (produced > 0 && !target.write(mp3, produced)) return EncodeError::kWriteTarget;
    // Counts stored source bytes before conversion, the same unit as total.
    done += got;
    // A nonzero return asks to stop. The chunks written so far go when EncodeStream discards the
    // temporary file.
    if (progress && total != 0 && progress->Report(done, total)) return EncodeError::kAborted;
  }
  produced = 0;
  // Hands out the MP3 data the engine still holds, so it must come after the last chunk and before
  // beCloseStream.
  if (entry_->beDeinitStream(stream.handle, mp3, &produced) != BE_ERR_SUCCESSFUL)
    return EncodeError::kCloseStream;
  if (produced > 0 && !target.write(mp3, produced)) return EncodeError::kWriteTarget;
  return EncodeError::kSuccess;
}

bool EncoderEngine::WriteInfoTag(const OpenStream& stream, const String& target) {
  // The engine opens the file by its 8-bit path: the system's own bytes of the name.
  String path = PathUtf8(ShortPath(target));
  // A failed write of the frame (a full disk) leaves a file that must not pass for finished.
  if (entry_->beWriteInfoTag) {
    // A file not found under this 8-bit path goes without the frame, and the encode still counts
    // as a success.
    if (!FileExistsA(path.TextA())) return true;
    return entry_->beWriteInfoTag(stream.handle, path.TextA()) == BE_ERR_SUCCESSFUL;
  }
  // No stream handle is passed, so the result depends on the lock EncodeToFile took before closing
  // the stream.
  return entry_->beWriteVBRHeader(path.TextA()) == BE_ERR_SUCCESSFUL;
}
