#include "tests/flac_files.h"

#include <FLAC/metadata.h>
#include <FLAC/stream_encoder.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// An encoder's output kept in memory, with the seeking the encoder needs to complete the
// stream information at the end.
struct MemoryOutput {
  std::string bytes;
  size_t position = 0;
};

FLAC__StreamEncoderWriteStatus WriteOut(const FLAC__StreamEncoder*, const FLAC__byte buffer[],
                                        size_t bytes, uint32_t, uint32_t, void* client) {
  auto* out = static_cast<MemoryOutput*>(client);
  if (out->position + bytes > out->bytes.size()) out->bytes.resize(out->position + bytes);
  std::memcpy(&out->bytes[out->position], buffer, bytes);
  out->position += bytes;
  return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

FLAC__StreamEncoderSeekStatus SeekOut(const FLAC__StreamEncoder*, FLAC__uint64 offset,
                                      void* client) {
  static_cast<MemoryOutput*>(client)->position = offset;
  return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
}

FLAC__StreamEncoderTellStatus TellOut(const FLAC__StreamEncoder*, FLAC__uint64* offset,
                                      void* client) {
  *offset = static_cast<MemoryOutput*>(client)->position;
  return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
}

// The file without its metadata blocks of type type (the last-block flag moved as needed).
std::string WithoutBlocks(const std::string& flac, int type) {
  std::string out = flac.substr(0, 4);
  std::vector<std::string> blocks;
  size_t at = 4;
  for (bool last = false; !last && at + 4 <= flac.size();) {
    auto header = reinterpret_cast<const unsigned char*>(flac.data() + at);
    last = (header[0] & 0x80) != 0;
    size_t length = (size_t{header[1]} << 16) | (size_t{header[2]} << 8) | header[3];
    if ((header[0] & 0x7F) != type) blocks.push_back(flac.substr(at, 4 + length));
    at += 4 + length;
  }
  for (size_t i = 0; i < blocks.size(); ++i) {
    blocks[i][0] = static_cast<char>((blocks[i][0] & 0x7F) | (i + 1 == blocks.size() ? 0x80 : 0));
    out += blocks[i];
  }
  return out + flac.substr(at);
}

// Encodes shape through encoder set up by the caller; false on any refusal.
bool Encode(FLAC__StreamEncoder* encoder, const FlacShape& shape) {
  constexpr int64_t kChunk = 4096;
  std::vector<FLAC__int32> buffer(static_cast<size_t>(kChunk * shape.channels));
  for (int64_t first = 0; first < shape.frames; first += kChunk) {
    int64_t count = std::min(kChunk, shape.frames - first);
    for (int64_t i = 0; i < count; ++i)
      for (int c = 0; c < shape.channels; ++c)
        buffer[i * shape.channels + c] = ShapeSample(shape, c, first + i);
    if (!FLAC__stream_encoder_process_interleaved(encoder, buffer.data(),
                                                  static_cast<uint32_t>(count)))
      return false;
  }
  return FLAC__stream_encoder_finish(encoder);
}

FLAC__StreamEncoder* NewEncoder(const FlacShape& shape, FLAC__StreamMetadata** comments) {
  FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
  FLAC__stream_encoder_set_channels(encoder, shape.channels);
  FLAC__stream_encoder_set_sample_rate(encoder, shape.sampleRate);
  FLAC__stream_encoder_set_bits_per_sample(encoder, shape.bitsPerSample);
  FLAC__stream_encoder_set_streamable_subset(encoder, false);
  FLAC__stream_encoder_set_compression_level(encoder, 0);
  FLAC__stream_encoder_set_total_samples_estimate(encoder, shape.frames);
  *comments = FLAC__metadata_object_new(FLAC__METADATA_TYPE_VORBIS_COMMENT);
  for (const auto& [name, value] : shape.comments) {
    FLAC__StreamMetadata_VorbisComment_Entry entry;
    FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair(&entry, name.c_str(),
                                                                   value.c_str());
    FLAC__metadata_object_vorbiscomment_append_comment(*comments, entry, /*copy=*/false);
  }
  FLAC__stream_encoder_set_metadata(encoder, comments, 1);
  return encoder;
}

}  // namespace

int32_t ShapeSample(const FlacShape& shape, int channel, int64_t index) {
  if (shape.sample) return shape.sample(channel, index);
  double level = std::sin(2 * M_PI * 440.0 * (1 + 0.01 * channel) * index / shape.sampleRate);
  double full = std::ldexp(1.0, shape.bitsPerSample - 1) - 1;
  return static_cast<int32_t>(std::lround(level * 0.5 * full));
}

std::string FlacBytes(const FlacShape& shape) {
  FLAC__StreamMetadata* comments = nullptr;
  FLAC__StreamEncoder* encoder = NewEncoder(shape, &comments);
  MemoryOutput out;
  FLAC__StreamEncoderInitStatus status =
      shape.ogg
          ? FLAC__stream_encoder_init_ogg_stream(encoder, nullptr, WriteOut, nullptr, nullptr,
                                                 nullptr, &out)
          : FLAC__stream_encoder_init_stream(encoder, WriteOut, SeekOut, TellOut, nullptr, &out);
  bool ok = status == FLAC__STREAM_ENCODER_INIT_STATUS_OK && Encode(encoder, shape);
  FLAC__stream_encoder_delete(encoder);
  FLAC__metadata_object_delete(comments);
  if (!ok) std::abort();
  return shape.commentBlock ? out.bytes
                           : WithoutBlocks(out.bytes, FLAC__METADATA_TYPE_VORBIS_COMMENT);
}

std::string WithStatedTotal(std::string flac, uint64_t total) {
  // "fLaC", the block header, then 10 bytes of block and frame sizes and 20 + 3 + 5 bits of
  // rate, channels and depth: the 36-bit total starts in the low half of byte 21.
  constexpr size_t kAt = 4 + 4 + 13;
  flac[kAt] = static_cast<char>((flac[kAt] & 0xF0) | ((total >> 32) & 0x0F));
  for (int i = 0; i < 4; ++i) flac[kAt + 1 + i] = static_cast<char>(total >> (24 - 8 * i));
  return flac;
}

std::string LongFlacPath() {
  namespace fs = std::filesystem;
  fs::path folder = fs::path(KORVEN_BIN_DIR).parent_path() / "test-data";
  fs::path path = folder / "long-20min.flac";
  if (fs::exists(path)) return path.string();
  fs::create_directories(folder);
  // A quiet tone of exact period compresses well and is quick to make.
  FlacShape shape;
  shape.frames = 44100LL * 60 * 20;
  std::vector<int32_t> period(100);
  for (int i = 0; i < 100; ++i)
    period[i] = static_cast<int32_t>(std::lround(3000 * std::sin(2 * M_PI * i / 100)));
  shape.sample = [&period](int channel, int64_t index) {
    return period[(index + 25 * channel) % 100];
  };
  FLAC__StreamMetadata* comments = nullptr;
  FLAC__StreamEncoder* encoder = NewEncoder(shape, &comments);
  // Made under a name of its own and renamed, so tests running at once never see half a file.
  std::string temporary = (folder / ("long-" + std::to_string(getpid()) + ".tmp")).string();
  bool ok = FLAC__stream_encoder_init_file(encoder, temporary.c_str(), nullptr, nullptr) ==
                FLAC__STREAM_ENCODER_INIT_STATUS_OK &&
            Encode(encoder, shape);
  FLAC__stream_encoder_delete(encoder);
  FLAC__metadata_object_delete(comments);
  if (!ok) std::abort();
  fs::rename(temporary, path);
  return path.string();
}

BasicTagValues ReadBasicTags(const std::string& path) {
  BasicTagValues values;
  TagLib::FileRef file(path.c_str());
  if (file.isNull()) return values;
  values.present = true;
  if (TagLib::Tag* tag = file.tag()) {
    values.album = tag->album().to8Bit(true);
    values.artist = tag->artist().to8Bit(true);
    values.comment = tag->comment().to8Bit(true);
    values.genre = tag->genre().to8Bit(true);
    values.title = tag->title().to8Bit(true);
    values.track = tag->track();
    values.year = tag->year();
  }
  return values;
}

void PrintTo(const BasicTagValues& v, std::ostream* out) {
  *out << (v.present ? "" : "(no file) ") << "album \"" << v.album << "\", artist \"" << v.artist
       << "\", comment \"" << v.comment << "\", genre \"" << v.genre << "\", title \"" << v.title
       << "\", track " << v.track << ", year " << v.year;
}
