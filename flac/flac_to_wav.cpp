#include "flac/flac_to_wav.h"

#include <FLAC/stream_decoder.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/byte_order.h"
#include "core/downmix.h"
#include "core/progress_sink.h"
#include "files/disk_file.h"
#include "files/file_error.h"
#include "files/file_ops.h"
#include "files/path.h"
#include "files/path_text.h"
#include "files/same_place.h"
#include "platform/file.h"
#include "platform/partial_output.h"
#include "platform/system_error.h"

namespace {

// Room reserved in the output buffer, and the fill at which it goes to the file.
constexpr int32_t kBufferReserve = 90536;
constexpr int32_t kFlushThreshold = 65536;
// Sample frames converted at a time into the scratch piece before they join the buffer.
constexpr uint32_t kPieceFrames = 4096;
// Other names tried for the intermediate file when its own name is taken: NAME.1.wav and on.
constexpr int32_t kMaxOtherNames = 999;
// Decoder error lines kept in messages; a long damaged stream repeats them without end.
constexpr int32_t kMessageLimit = 3072;
// The largest data size a WAV header can state (its RIFF size must fit 32 bits as well).
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;

// Whether a C library file starts with the Ogg page signature; the file is rewound.
bool IsOggContainer(FILE* file) {
  char head[4];
  bool ogg = std::fread(head, 1, sizeof head, file) == sizeof head &&
             std::memcmp(head, "OggS", sizeof head) == 0;
  std::rewind(file);
  return ogg;
}

// name with ".N" put before its extension: /m/a.wav and 2 give /m/a.2.wav.
String OtherName(const String& name, int32_t number) {
  String result = name;
  String extension;
  int32_t dot = ExtensionStart(name);
  if (dot >= 0) {
    extension = name.SubstringW(dot, name.CountW() - dot);
    result.KeepRangeW(0, dot);
  }
  result.AppendCharW(u'.');
  String digits = String::FromInt64W(number);
  result.AppendW(digits);
  result.AppendW(extension);
  return result;
}

// A count with its thousands grouped: 264600 gives "264,600".
String GroupedNumber(uint64_t value) {
  char digits[24];
  int count = std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(value));
  String text;
  for (int i = 0; i < count; ++i) {
    if (i > 0 && (count - i) % 3 == 0) text.AppendA(",");
    char one[2] = {digits[i], 0};
    text.AppendA(one);
  }
  return text;
}

}  // namespace

int16_t ToSample16(int32_t value, uint32_t bits) {
  if (bits == 16) return static_cast<int16_t>(value);
  if (bits < 16) return static_cast<int16_t>(value * (1 << (16 - bits)));
  uint32_t shift = bits - 16;
  int64_t half = int64_t{1} << (shift - 1);
  int64_t v = value;
  int64_t rounded = v >= 0 ? (v + half) >> shift : -((-v + half) >> shift);
  if (rounded > 32767) return 32767;
  if (rounded < -32768) return -32768;
  return static_cast<int16_t>(rounded);
}

void MakeWavHeader(uint8_t (&header)[kWavHeaderBytes], uint32_t channels, uint32_t sampleRate,
                   uint32_t dataBytes) {
  std::memcpy(header, "RIFF", 4);
  PutLittleEndian32(header + 4, dataBytes + 36);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  PutLittleEndian32(header + 16, 16);
  PutLittleEndian16(header + 20, 1);
  PutLittleEndian16(header + 22, channels);
  PutLittleEndian32(header + 24, sampleRate);
  PutLittleEndian32(header + 28, sampleRate * channels * 2);
  PutLittleEndian16(header + 32, channels * 2);
  PutLittleEndian16(header + 34, 16);
  std::memcpy(header + 36, "data", 4);
  PutLittleEndian32(header + 40, dataBytes);
}

struct FlacToWav::Callbacks {
  static FLAC__StreamDecoderWriteStatus Write(const FLAC__StreamDecoder* decoder,
                                              const FLAC__Frame* frame,
                                              const FLAC__int32* const buffer[], void* client);
  static void Metadata(const FLAC__StreamDecoder* decoder, const FLAC__StreamMetadata* metadata,
                       void* client);
  static void Error(const FLAC__StreamDecoder* decoder, FLAC__StreamDecoderErrorStatus status,
                    void* client);
};

void FlacToWav::onStreamInfo(const FlacStreamInfo&) {}

void FlacToWav::addMessage(const char* text) {
  messages.write(text, static_cast<int32_t>(std::strlen(text)));
}

bool FlacToWav::createIn(DiskFile& file, const String& wanted, String& target,
                         const String& avoid, int32_t& code) {
  // Created only when no file of the name exists, so no existing file is ever replaced.
  constexpr uint32_t kFlags = DiskFile::CreateNew | DiskFile::NoSharingRetry;
  for (int32_t number = 0; number <= kMaxOtherNames; ++number) {
    String name = number == 0 ? wanted : OtherName(wanted, number);
    if (IsSamePlace(name, avoid)) continue;
    // An existing file is passed over before its name is registered, so that a forced end can
    // never delete a file that was there (such as the user's own NAME.wav); only a marked
    // intermediate file that no running process holds any more is removed and its name used.
    if (FileExistsW(name) &&
        !(markIntermediate && platform::RemoveIfAbandoned(PathUtf8(name).TextA()))) {
      code = FileError::kExists;
      continue;
    }
    // Registered before it is created, so that a forced end of the process in the moment after
    // its creation deletes it too; a name that is not taken after all is let go at once.
    intermediate_ = platform::PartialOutputFile(PathUtf8(name).TextA());
    if (platform::PartialOutputEnding()) {
      intermediate_ = platform::PartialOutputFile();
      code = FileError::kAborted;
      return false;
    }
    code = file.openW(name.TextW(), kFlags);
    if (code == FileError::kSuccess && markIntermediate) {
      mark_ = platform::MarkBeingWritten(PathUtf8(name).TextA(), file.handle());
      // Taken for abandoned by another run in the moment before the mark: the next name. A
      // mark the system cannot give leaves the file unmarked, as the partial MP3 is then.
      if (mark_ == platform::kNoFile && platform::ClassifyError(platform::LastSystemError()) ==
                                            platform::ErrorKind::kFileNotFound) {
        file.close();
        code = FileError::kExists;
      }
      // Hidden where the system has the attribute, as its leading "." hides it elsewhere.
      platform::SetHidden(PathUtf8(name).TextA(), true);
    }
    if (code == FileError::kSuccess) {
      target.MoveFrom(name);
      return true;
    }
    intermediate_ = platform::PartialOutputFile();
    if (code != FileError::kExists && code != FileError::kLocked) return false;
  }
  return false;
}

bool FlacToWav::createTarget(DiskFile& file, const String& source, String& target,
                             const String& avoid) {
  if (target.IsEmpty()) {
    target = source;
    ChangeExtension(target, u"wav");
  }
  const String wanted = target;
  int32_t code = FileError::kSuccess;
  if (createIn(file, wanted, target, avoid, code)) return true;
  // A folder that may not be written (a read-only collection): the same name elsewhere.
  if (code == FileError::kExists || code == FileError::kLocked) return false;
  for (const String& folder : otherFolders) {
    if (folder.IsEmpty()) continue;
    if (createIn(file, JoinPathW(folder, NameOf(wanted)), target, avoid, code)) return true;
  }
  return false;
}

FlacToWav::~FlacToWav() {
  platform::CloseFile(mark_);
}

platform::PartialOutputFile FlacToWav::takeIntermediate() {
  return std::move(intermediate_);
}

platform::FileHandle FlacToWav::takeMark() {
  platform::FileHandle mark = mark_;
  mark_ = platform::kNoFile;
  return mark;
}

bool FlacToWav::decode(const String& source, String& target, const String& avoid,
                       ProgressSink* progress) {
  FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
  if (decoder == nullptr) return false;

  DiskFile file;
  channels = 0;
  dataBytes_ = 0;
  writeFailed_ = false;
  aborted_ = false;
  streamInfoSeen_ = false;
  md5Stated_ = false;
  frames_ = 0;
  decodedSamples_ = 0;
  streamErrors_ = 0;
  frameMismatch_ = false;
  tooLong_ = false;
  mixedFrom_ = 0;
  intermediate_ = platform::PartialOutputFile();
  platform::CloseFile(mark_);
  mark_ = platform::kNoFile;
  if (!createTarget(file, source, target, avoid)) {
    FLAC__stream_decoder_delete(decoder);
    return false;
  }
  // From its creation on, a forced end of the process deletes the intermediate file (see
  // createIn); after a successful decode it stays registered until the caller has removed or
  // kept it.
  output = &file;
  file_ = &file;
  progress_ = progress;
  outputBuffer.reserve(kBufferReserve);
  outputBuffer.seek(0);

  bool processed = false;
  bool initialised = false;
  FLAC__StreamDecoderState state = FLAC__STREAM_DECODER_END_OF_STREAM;
  bool md5Matches = true;
  FILE* input = platform::OpenStdioFile(PathUtf8(source).TextA());
  if (input != nullptr) {
    // libFLAC works out the MD5 signature of the decoded audio and compares it with the one
    // the stream states (when it states one) as the decode finishes.
    FLAC__stream_decoder_set_md5_checking(decoder, true);
    FLAC__StreamDecoderInitStatus status =
        IsOggContainer(input)
            ? FLAC__STREAM_DECODER_INIT_STATUS_UNSUPPORTED_CONTAINER
            : FLAC__stream_decoder_init_FILE(decoder, input, Callbacks::Write,
                                             Callbacks::Metadata, Callbacks::Error, this);
    if (status != FLAC__STREAM_DECODER_INIT_STATUS_OK) {
      // The decoder owns the file only once it is initialised.
      std::fclose(input);
      addMessage("Error initializing decoder: ");
      addMessage(FLAC__StreamDecoderInitStatusString[status]);
      addMessage("\r\n");
    } else {
      initialised = true;
      processed = FLAC__stream_decoder_process_until_end_of_stream(decoder) != 0;
      state = FLAC__stream_decoder_get_state(decoder);
    }
  }
  if (!FLAC__stream_decoder_finish(decoder)) md5Matches = false;
  FLAC__stream_decoder_delete(decoder);
  if (tooLong_) {
    addMessage("The decoded audio is longer than a WAV file can hold (");
    addMessage(GroupedNumber(maxDataBytes).TextA());
    addMessage(" bytes of 16-bit samples).\r\n");
  }
  // After a stop, a failed write or a refused frame, the messages say so already.
  bool result = processed;
  if (initialised && !aborted_ && !writeFailed_ && !frameMismatch_ && !tooLong_) {
    const bool whole = checkStream(md5Matches);
    result = whole && processed;
    // A decoder that gave up for a reason of its own (memory, a read error) names its state.
    if (!processed && whole && state != FLAC__STREAM_DECODER_END_OF_STREAM) {
      addMessage(FLAC__StreamDecoderStateString[state]);
      addMessage("\r\n");
    }
  }

  if (!finishFile(file)) result = false;
  file.close();
  output = nullptr;
  file_ = nullptr;
  progress_ = nullptr;
  // A failed decode leaves nothing of the intermediate file behind.
  if (!result) {
    RemoveFile(target, 0);
    intermediate_ = platform::PartialOutputFile();
    platform::CloseFile(mark_);
    mark_ = platform::kNoFile;
  }
  return result;
}

// Whether the stream was decoded whole and as it states; otherwise one line in messages says
// what was wrong.
bool FlacToWav::checkStream(bool md5Matches) {
  String line;
  auto add = [&line](const String& text) {
    if (!line.IsEmpty()) line.AppendA("; ");
    line.AppendA(text.TextA());
  };
  if (!streamInfoSeen_) add(String("no stream information block"));
  if (frames_ == 0) add(String("no audio frame"));
  if (streamInfoSeen_ && totalSamples != 0 && frames_ != 0 && decodedSamples_ != totalSamples) {
    String text = GroupedNumber(totalSamples);
    text.AppendA(" samples stated, ");
    text.AppendA(GroupedNumber(decodedSamples_).TextA());
    text.AppendA(" decoded");
    add(text);
  }
  // A signature of all zeros states none.
  if (!md5Matches && md5Stated_ && frames_ != 0) add(String("MD5 signature mismatch"));
  if (streamErrors_ != 0) {
    String text = GroupedNumber(static_cast<uint64_t>(streamErrors_));
    text.AppendA(streamErrors_ == 1 ? " decoding error" : " decoding errors");
    add(text);
  }
  if (line.IsEmpty()) return true;
  // The first letter in upper case, as a sentence.
  if (line.TextA()[0] >= 'a' && line.TextA()[0] <= 'z') line.data[0] -= 'a' - 'A';
  addMessage(line.TextA());
  addMessage(".\r\n");
  return false;
}

bool FlacToWav::finishFile(DiskFile& file) {
  bool ok = !writeFailed_;
  if (!flushBuffer()) ok = false;
  if (ok && channels != 0) {
    // The header was written from the stream information; the data may differ from it (no
    // total stated, or more or fewer samples than stated), so its sizes follow the data.
    uint32_t stated = static_cast<uint32_t>(totalSamples) * static_cast<uint32_t>(channels) * 2;
    uint64_t blockAlign = static_cast<uint64_t>(channels) * 2;
    uint64_t actual =
        dataBytes_ <= kMaxDataBytes ? dataBytes_ : kMaxDataBytes / blockAlign * blockAlign;
    if (actual != stated) {
      uint8_t riffSize[4], dataSize[4];
      PutLittleEndian32(riffSize, static_cast<uint32_t>(actual) + 36);
      PutLittleEndian32(dataSize, static_cast<uint32_t>(actual));
      if (!file.seek(4) || !file.write(riffSize, 4) || !file.seek(40) || !file.write(dataSize, 4)) {
        ok = false;
      }
    }
  }
  if (flushToDisk && !file.flush() && ok) ok = false;
  return ok;
}

bool FlacToWav::flushBuffer() {
  int32_t bytes = outputBuffer.tell();
  outputBuffer.seek(0);
  if (bytes <= 0) return true;
  if (output->write(outputBuffer.buffer().data, bytes)) return true;
  if (!writeFailed_) {
    writeFailed_ = true;
    addMessage("Failed to write the intermediate file: ");
    addMessage(file_->errorText().TextA());
    addMessage("\r\n");
  }
  return false;
}

bool FlacToWav::writeHeader(int32_t frameChannels) {
  channels = frameChannels < minChannels   ? minChannels
             : frameChannels > maxChannels ? maxChannels
                                           : frameChannels;
  uint32_t dataSize = static_cast<uint32_t>(totalSamples) * static_cast<uint32_t>(channels) * 2;
  uint8_t header[kWavHeaderBytes];
  MakeWavHeader(header, static_cast<uint32_t>(channels), sampleRate, dataSize);
  return outputBuffer.write(header, kWavHeaderBytes);
}

bool FlacToWav::writeFrame(int32_t frameChannels, uint32_t blockSize, uint32_t frameBits,
                           const int32_t* const buffer[]) {
  if (frameChannels < 1) return true;
  if (channels == 0 && !writeHeader(frameChannels)) return false;
  uint32_t bits = frameBits != 0 ? frameBits : bitsPerSample;
  // A frame with fewer channels than written repeats its last one.
  const int32_t* sources[2] = {buffer[0], buffer[frameChannels > 1 ? 1 : 0]};
  const int32_t count = channels;
  // More than two channels are mixed down to stereo.
  StereoDownmix mix;
  const bool mixing = count == 2 && MakeStereoDownmix(frameChannels, 0, mix);
  if (mixing) mixedFrom_ = static_cast<uint32_t>(frameChannels);
  const float scale = std::ldexp(1.0f, 16 - static_cast<int>(bits));

  uint8_t piece[kPieceFrames * 2 * 2];
  for (uint32_t first = 0; first < blockSize; first += kPieceFrames) {
    uint32_t frames = blockSize - first < kPieceFrames ? blockSize - first : kPieceFrames;
    if (dataBytes_ + uint64_t{frames} * static_cast<uint64_t>(count) * 2 > maxDataBytes) {
      tooLong_ = true;
      return false;
    }
    uint8_t* out = piece;
    if (mixing) {
      int32_t frame[kMaxMixedChannels];
      for (uint32_t i = first; i < first + frames; ++i) {
        for (int32_t j = 0; j < frameChannels; ++j) frame[j] = buffer[j][i];
        int16_t left = 0, right = 0;
        MixFrame(mix, frame, scale, left, right);
        PutLittleEndian16(out, static_cast<uint16_t>(left));
        PutLittleEndian16(out + 2, static_cast<uint16_t>(right));
        out += 4;
      }
    } else if (bits == 16) {
      for (uint32_t i = first; i < first + frames; ++i) {
        for (int32_t j = 0; j < count; ++j) {
          int32_t v = sources[j][i];
          out[0] = static_cast<uint8_t>(v);
          out[1] = static_cast<uint8_t>(v >> 8);
          out += 2;
        }
      }
    } else {
      for (uint32_t i = first; i < first + frames; ++i) {
        for (int32_t j = 0; j < count; ++j) {
          uint16_t v = static_cast<uint16_t>(ToSample16(sources[j][i], bits));
          out[0] = static_cast<uint8_t>(v);
          out[1] = static_cast<uint8_t>(v >> 8);
          out += 2;
        }
      }
    }
    int32_t bytes = static_cast<int32_t>(out - piece);
    if (!outputBuffer.write(piece, bytes)) return false;
    dataBytes_ += static_cast<uint64_t>(bytes);
  }
  if (outputBuffer.tell() >= kFlushThreshold) return flushBuffer();
  return true;
}

FLAC__StreamDecoderWriteStatus FlacToWav::Callbacks::Write(const FLAC__StreamDecoder*,
                                                           const FLAC__Frame* frame,
                                                           const FLAC__int32* const buffer[],
                                                           void* client) {
  auto* self = static_cast<FlacToWav*>(client);
  const int64_t sample = static_cast<int64_t>(frame->header.number.sample_number);
  if (self->progress_ != nullptr &&
      self->progress_->Report(sample, static_cast<int64_t>(self->totalSamples))) {
    self->aborted_ = true;
    self->addMessage("Aborted by the user.\r\n");
    return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
  }
  // A frame that is not what the stream information states is a broken stream, as the flac
  // tool's test calls it: decoded at the stated properties it would play wrong.
  if (self->streamInfoSeen_ && !self->frameMismatch_) {
    const FLAC__FrameHeader& header = frame->header;
    const struct {
      const char* what;
      uint32_t found, stated;
    } properties[] = {{"sample rate", header.sample_rate, self->sampleRate},
                      {"channel count", header.channels, self->sourceChannels},
                      {"bit depth", header.bits_per_sample, self->bitsPerSample}};
    for (const auto& property : properties) {
      if (property.found == property.stated) continue;
      self->frameMismatch_ = true;
      char line[160];
      std::snprintf(line, sizeof line,
                    "A frame's %s (%u) differs from the stream information's (%u).\r\n",
                    property.what, property.found, property.stated);
      self->addMessage(line);
      return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
  }
  ++self->frames_;
  self->decodedSamples_ += frame->header.blocksize;
  return self->writeFrame(static_cast<int32_t>(frame->header.channels), frame->header.blocksize,
                          frame->header.bits_per_sample, buffer)
             ? FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE
             : FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
}

void FlacToWav::Callbacks::Metadata(const FLAC__StreamDecoder*,
                                    const FLAC__StreamMetadata* metadata, void* client) {
  if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO) return;
  auto* self = static_cast<FlacToWav*>(client);
  self->streamInfoSeen_ = true;
  self->md5Stated_ = false;
  for (FLAC__byte byte : metadata->data.stream_info.md5sum)
    if (byte != 0) self->md5Stated_ = true;
  const FLAC__StreamMetadata_StreamInfo& info = metadata->data.stream_info;
  self->totalSamples = info.total_samples;
  self->sampleRate = info.sample_rate;
  self->sourceChannels = info.channels;
  self->bitsPerSample = info.bits_per_sample;
  self->onStreamInfo({info.sample_rate, info.channels, info.bits_per_sample, info.total_samples});
}

void FlacToWav::Callbacks::Error(const FLAC__StreamDecoder*,
                                 FLAC__StreamDecoderErrorStatus status, void* client) {
  auto* self = static_cast<FlacToWav*>(client);
  ++self->streamErrors_;
  if (self->messages.tell() >= kMessageLimit) return;
  constexpr int kKnown = FLAC__STREAM_DECODER_ERROR_STATUS_BAD_METADATA;
  int index = static_cast<int>(status);
  self->addMessage(index >= 0 && index <= kKnown ? FLAC__StreamDecoderErrorStatusString[index]
                                                 : "FLAC__STREAM_DECODER_ERROR_STATUS_UNKNOWN");
  self->addMessage("\r\n");
}
