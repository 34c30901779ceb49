// FlacToWav: decodes a FLAC file with libFLAC into an intermediate WAV file of 16-bit PCM
// beside it (a canonical 44-byte header, then interleaved little-endian samples), so that the
// encoder can read it like any WAV source. An overridable hook reports the stream's
// properties; a progress sink passed to the decode follows it and can stop it.
#pragma once

#include <cstdint>

#include "core/string.h"
#include "files/memory_stream.h"
#include "files/streams.h"
#include "platform/file.h"
#include "platform/partial_output.h"

class DiskFile;
class ProgressSink;

// The size of the intermediate file's header.
constexpr int32_t kWavHeaderBytes = 44;

// One sample of a stream of bitsPerSample bits (4 to 32) as a 16-bit sample: shifted up when it
// has fewer than 16 bits, shifted down with rounding to nearest (halves away from zero) and
// limited to -32768..32767 when it has more.
int16_t ToSample16(int32_t value, uint32_t bitsPerSample);

// The 44-byte header of the intermediate file: 16-bit PCM, dataBytes bytes of samples.
void MakeWavHeader(uint8_t (&header)[kWavHeaderBytes], uint32_t channels, uint32_t sampleRate,
                   uint32_t dataBytes);

// The properties a FLAC stream states in its information block.
struct FlacStreamInfo {
  uint32_t sampleRate = 0;
  uint32_t channels = 0;
  uint32_t bitsPerSample = 0;
  uint64_t totalSamples = 0;  // samples per channel; 0 when the stream does not say
};

class FlacToWav {
 public:
  FlacToWav() = default;
  virtual ~FlacToWav();
  FlacToWav(const FlacToWav&) = delete;
  FlacToWav& operator=(const FlacToWav&) = delete;

  // Decodes the FLAC file source (16-bit path) into a new WAV file and returns true when the
  // whole stream was decoded and written. target names the intermediate file; when it is
  // empty on entry it becomes source with the extension "wav". A file that already exists
  // there is never touched: the intermediate file is then created as "NAME.1.wav",
  // "NAME.2.wav" and so on (NAME: the path without its extension), skipping avoid (a path
  // that must not become the intermediate file, such as the MP3 target; may be empty), and
  // target receives the name used. When the file cannot be created in the source's folder,
  // otherFolders are tried in turn. progress (may be null) gets the number of every decoded
  // frame's first sample (from 0) of totalSamples before the frame is written; a stop it asks
  // for fails the decode with "Aborted by the user." in messages. The decode fails when libFLAC
  // reported any error, when the audio does not match the stream's MD5 signature, when more or
  // fewer samples arrived than the stream states, or when no stream information or no frame
  // arrived; messages then says which in one line. On failure nothing of the intermediate file
  // is left, and messages explains what libFLAC reported.
  bool decode(const String& source, String& target, const String& avoid = String(),
              ProgressSink* progress = nullptr);

  // 8-bit text of decoder problems, each line ending in "\r\n".
  MemoryStream messages;

  int32_t minChannels = 1;    // fewest channels written
  int32_t maxChannels = 2;    // most channels written
  int32_t channels = 0;       // channels written, fixed at the first frame (0: none yet)
  MemoryStream outputBuffer;  // bytes waiting to be written to the file

  // From the stream information block.
  uint64_t totalSamples = 0;  // samples per channel; 0 when the stream does not say
  uint32_t sampleRate = 0;
  uint32_t sourceChannels = 0;
  uint32_t bitsPerSample = 0;

  // The bytes of samples written to the intermediate file by the latest decode.
  uint64_t dataBytes() const { return dataBytes_; }
  // The samples per channel the latest decode delivered.
  uint64_t decodedSamples() const { return decodedSamples_; }
  // The source's channel count when the latest decode mixed it down to stereo; else 0.
  uint32_t mixedFrom() const { return mixedFrom_; }

  // The most bytes of samples a WAV file can hold; a stream that decodes to more fails.
  uint64_t maxDataBytes = 0xFFFFFFFFull - 36;

  // Folders tried in turn for the intermediate file when it cannot be created beside the
  // source (a folder that may not be written), under the same name. Empty: none.
  String otherFolders[2];

  // Marks the intermediate file as being written (a lock other processes see) from its
  // creation on, and takes a file of the wanted name that no running process marks for one a
  // killed run left: it is removed and its name used. For intermediate files that other runs
  // may come across.
  bool markIntermediate = false;
  // Whether the finished intermediate file is flushed to the disk: only worth it for one that
  // is kept (/kif); one removed after the encode never needs to reach the disk.
  bool flushToDisk = true;

  // Hands over the intermediate file's registration among the files a forced end of the
  // process deletes: after a successful decode the file stays registered until the caller
  // has removed or kept it. Without this, the registration ends with the converter.
  platform::PartialOutputFile takeIntermediate();
  // Hands over the handle of the intermediate file's being-written mark (markIntermediate),
  // which the caller closes once the file is removed; kNoFile when there is none. Without
  // this, the mark ends with the converter.
  platform::FileHandle takeMark();

 protected:
  // Called once, when the stream information block arrives, after the four stream fields were
  // stored. The base version does nothing.
  virtual void onStreamInfo(const FlacStreamInfo& info);

 private:
  // libFLAC's callbacks, which reach the members below.
  struct Callbacks;

  // One decoded frame: blockSize samples of each of frameChannels channels of frameBits bits
  // (0: the stream's depth).
  bool writeFrame(int32_t frameChannels, uint32_t blockSize, uint32_t frameBits,
                  const int32_t* const buffer[]);
  bool writeHeader(int32_t frameChannels);
  bool flushBuffer();
  bool createTarget(DiskFile& file, const String& source, String& target, const String& avoid);
  bool createIn(DiskFile& file, const String& wanted, String& target, const String& avoid,
                int32_t& code);
  bool finishFile(DiskFile& file);
  void addMessage(const char* text);
  bool checkStream(bool md5Matches);

  OutputStream* output = nullptr;  // the intermediate file while decode runs
  ProgressSink* progress_ = nullptr;  // the decode's progress sink while decode runs
  DiskFile* file_ = nullptr;
  uint64_t dataBytes_ = 0;
  bool writeFailed_ = false;
  bool aborted_ = false;
  bool streamInfoSeen_ = false;
  bool md5Stated_ = false;  // the stream information states an MD5 signature (not all zero)
  uint64_t frames_ = 0;
  uint64_t decodedSamples_ = 0;  // samples per channel in the frames decoded
  int64_t streamErrors_ = 0;     // errors libFLAC reported through the error callback
  bool frameMismatch_ = false;   // a frame's properties differ from the stream information's
  bool tooLong_ = false;         // the samples would pass maxDataBytes
  uint32_t mixedFrom_ = 0;
  platform::PartialOutputFile
      intermediate_;  // the intermediate file's registration for a forced end
  platform::FileHandle mark_ = platform::kNoFile;  // its being-written mark (markIntermediate)
};
