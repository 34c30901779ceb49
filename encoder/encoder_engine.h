// The one encoder object: the settings, and the adapter around the engine library, which it
// loads at run time, configures from the settings and a source's format, feeds chunk by chunk
// and has write its VBR/Info header into the finished file.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "core/string.h"
#include "encoder/encoder_settings.h"
#include "encoder/temporary_target.h"
#include "encoder/wave_source.h"
#include "files/disk_file.h"
#include "files/streams.h"
#include "platform/dynamic_library.h"

class ProgressSink;
struct EngineEntryPoints;  // encoder/engine_interface.h

// Result codes of the encode, with their texts from EncoderEngine::ErrorName.
struct EncodeError {
  enum : int32_t {
    kSuccess = 0,
    kAborted = 1,
    kNoLibrary = 2,
    kMissingFunction = 3,
    kNoSource = 4,
    kNoAudioData = 5,
    kCreateTarget = 6,
    kWriteTarget = 7,
    kOpenStream = 8,
    kCloseStream = 9,
    kEncodeChunk = 10,
    kOutOfMemory = 11,
    kReadSource = 12,
    kUnsupportedFormat = 13,
    kCount,  // the number of codes, each with its name
  };
};

// The engine library as the program names it; the platform loader finds it under its own name.
constexpr char kEngineLibraryName[] = "lame_enc.dll";
// Its build for x86-64-v3 processors (AVX2, FMA, BMI2), which the program loads instead where
// the processor runs it and the library is found.
constexpr char kEngineLibraryNameV3[] = "lame_enc_v3.dll";

// True when the processor runs code built for x86-64-v3.
bool ProcessorRunsX86_64V3();

// What an encode read of its WAV source's data chunk.
struct EncodeCounts {
  int64_t statedBytes = 0;  // the size its header states
  int64_t readBytes = 0;    // the bytes of samples it held, all of which were encoded
};

class EncoderEngine {
 public:
  EncoderSettings settings;

  // libraryName is looked up by the platform loader; a path loads exactly that file. The
  // engine's own name loads its x86-64-v3 build where that fits (kEngineLibraryNameV3).
  explicit EncoderEngine(const char* libraryName = kEngineLibraryName);
  ~EncoderEngine();
  EncoderEngine(const EncoderEngine&) = delete;
  EncoderEngine& operator=(const EncoderEngine&) = delete;

  // Loads the library and resolves its entry points: 0, or 2 when it cannot be loaded, 3 when a
  // required entry point is missing. Loading again does nothing.
  int32_t Load();
  // Uses the given entry points instead of a library's, as if it had been loaded.
  void UseEntryPoints(const EngineEntryPoints& entryPoints);
  // The engine's version as "3.100", or empty without a library or beVersion.
  String VersionText();

  // The target-naming rule: an empty target becomes the source with the extension "mp3", a
  // relative one is resolved against the source's folder.
  static void NameTarget(const char16_t* source, String& target);
  // Encodes the WAV file source into the MP3 file target (a finished path, see NameTarget) and
  // returns an EncodeError code; the finished MP3 stays in output, under its temporary name,
  // for further steps, and output.Commit() puts it in the target's place. Once loaded, the
  // engine encodes on several threads at once (one stream each). A target that is the source
  // file itself is refused with 6. progress (may be null) gets the bytes of samples done
  // after every chunk, and a stop it asks for ends the encode with 1. On any failure an
  // existing target is left as it was and nothing of the encode remains.
  // counts (may be null) receives the data chunk's stated size and the bytes the encode read.
  int32_t EncodeFile(const char16_t* source, const String& target, TemporaryTarget& output,
                     ProgressSink* progress = nullptr, EncodeCounts* counts = nullptr);
  // The same in one step: target is first named by NameTarget (and then holds the path used),
  // and the MP3 replaces it when complete.
  int32_t EncodeFile(const char16_t* source, String& target, ProgressSink* progress = nullptr);
  // Encodes total bytes of samples read from source (positioned in its data) in the given
  // format into output's temporary file for target, with its VBR/Info header. On failure
  // the temporary file is removed. A source of 3 to 8 channels is mixed down to stereo, its
  // channels laid out as channelMask says (a WAV channel mask; 0: the default layout).
  int32_t EncodeStream(InputStream& source, int64_t total, const WaveFormat& format,
                       const String& target, TemporaryTarget& output,
                       ProgressSink* progress = nullptr, uint32_t channelMask = 0);

  // The text of an EncodeError code; "Unknown" for any other.
  static const char* ErrorName(int32_t code);

 private:
  // An open engine stream with the sizes it asked for.
  struct OpenStream;

  void Unload();
  int32_t EncodeChunks(InputStream& source, int64_t total, const WaveFormat& format,
                       const OpenStream& stream, OutputStream& target, ProgressSink* progress,
                       uint32_t channelMask);
  int32_t EncodeToFile(InputStream& source, int64_t total, const WaveFormat& format,
                       DiskFile& file, ProgressSink* progress, uint32_t channelMask);
  // Has the engine write the Info frame into the closed target; false when it failed to.
  bool WriteInfoTag(const OpenStream& stream, const String& target);

  const char* libraryName_;
  platform::LibraryHandle module_ = nullptr;
  bool loaded_ = false;
  std::unique_ptr<EngineEntryPoints> entry_;
  std::mutex lastClosedMutex_;  // see EncodeStream
};
