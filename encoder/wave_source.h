// WaveSource: reads a RIFF/WAVE file for the encoder. It finds the format chunk and hands out
// its record, finds the data chunk, and then delivers the bytes of that chunk and only those.
#pragma once

#include <cstdint>

#include "core/string.h"
#include "encoder/riff_reader.h"
#include "files/disk_file.h"
#include "files/streams.h"

// The start of a "fmt " chunk, 18 bytes, little-endian.
#pragma pack(push, 1)
struct WaveFormat {
  uint16_t formatTag;  // format code
  uint16_t channels;
  uint32_t samplesPerSec;
  uint32_t avgBytesPerSec;
  uint16_t blockAlign;  // bytes per sample frame
  uint16_t bitsPerSample;
  uint16_t extraSize;  // always 0 in a record handed out
};
#pragma pack(pop)
static_assert(sizeof(WaveFormat) == 18);

class WaveSource : public InputStream {
 public:
  WaveSource() : riff_(file_) {}
  // A reader of the RIFF/WAVE form that stream holds from its start (a memory buffer, say);
  // stream must outlive the reader, and Open and Close do not apply.
  explicit WaveSource(InputStream& stream) : riff_(stream), external_(true) { riff_.rewind(); }
  ~WaveSource() override { Close(); }
  WaveSource(const WaveSource&) = delete;
  WaveSource& operator=(const WaveSource&) = delete;

  // Closes any open file, then opens path for reading. 0 on success, 1 on failure.
  int32_t Open(const char16_t* path);
  // Closes the file; 0 when one was open, 1 when nothing was.
  int32_t Close();
  bool IsOpen() const { return external_ || file_.isOpen(); }

  // From the position, reads the "fmt " chunk into buffer: its first 18 bytes and, when the
  // extra size at offset 16 is 1 to 255, that many more. False when there is no such chunk or
  // it is cut short.
  bool ReadFormatChunk(String& buffer);
  // From the start of the file, reads the format record of the RIFF/WAVE form into format
  // (extraSize 0), without looking for the data. False when there is none.
  bool ReadFormat(WaveFormat& format);
  // Positions the reader at the start of the data chunk and fills format when one is given.
  // 0 on success, else the code of the chunk search that failed.
  int32_t SeekData(WaveFormat* format = nullptr);

  // The format code the samples are stored in: the record's own, or for an extensible record
  // (0xFFFE) the code of its subformat, and 0 when it names none. Known
  // after SeekData with a format record.
  uint16_t SampleFormatTag() const { return sampleFormatTag_; }
  // The speaker bits of an extensible record's channel mask; 0 for any other record. Known
  // after SeekData with a format record.
  uint32_t ChannelMask() const { return channelMask_; }
  // The bytes of the data chunk delivered so far.
  uint32_t DataRead() const { return position_; }
  // The declared size of the data chunk, known after SeekData.
  uint32_t DataSize() const { return dataSize_; }

  // Delivers exactly n bytes of the data chunk; outside it only n of 0 succeeds.
  bool read(void* buffer, int32_t n) override;
  // Delivers up to n bytes of the data chunk; 0 at its end, outside it, or after a read error.
  int32_t readSome(void* buffer, int32_t n) override;
  // Positioning is not offered; only reading forward through the data.
  bool skip(int32_t) override { return false; }
  int32_t tell() override { return inData_ ? static_cast<int32_t>(position_) : -1; }
  bool seek(int32_t) override { return false; }
  bool seekFromEnd(int32_t) override { return false; }
  bool hasMore() override { return inData_ && position_ < dataSize_; }

 private:
  DiskFile file_;
  RiffReader riff_;
  RiffChunk riffChunk_;
  RiffChunk dataChunk_;
  bool external_ = false;  // reads a stream of the caller's, not file_
  bool inData_ = false;
  uint32_t position_ = 0;  // bytes of the data chunk delivered
  uint32_t dataSize_ = 0;
  uint16_t sampleFormatTag_ = 0;
  uint32_t channelMask_ = 0;
};

// Opens path, reads its format record into format (extraSize 0) and closes it again, without
// looking for the data. False when the file cannot be opened or has no RIFF/WAVE "fmt " chunk.
bool QueryFormat(const char16_t* path, WaveFormat& format);
