// The WAV reader on a memory buffer: the format query, the chunk search with the format
// record, and the delivery of the data chunk in reads of changing sizes.
#include <cstddef>
#include <cstdint>

#include "encoder/wave_source.h"
#include "files/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  MemoryStream memory;
  memory.buffer().AssignA(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));

  WaveFormat format;
  WaveSource(memory).ReadFormat(format);

  WaveSource source(memory);
  if (source.SeekData(&format) != 0) return 0;
  if (format.extraSize != 0) __builtin_trap();  // a record handed out has no extra part
  // The sizes of the reads come from the first bytes, so that the fuzzer varies them too.
  uint8_t buffer[4096];
  uint64_t delivered = 0;
  for (size_t i = 0;; ++i) {
    int32_t wanted = 1 + (size ? data[i % size] : 0) * 16;
    int32_t got = source.readSome(buffer, wanted);
    if (got < 0 || got > wanted) __builtin_trap();
    if (got == 0) break;
    delivered += static_cast<uint64_t>(got);
  }
  // Only the data chunk's bytes, and never more than the buffer holds.
  if (delivered > source.DataSize() || delivered > size) __builtin_trap();
  return 0;
}
