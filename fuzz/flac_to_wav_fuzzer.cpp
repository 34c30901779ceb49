// The FLAC conversion of a buffer: the bytes become a FLAC file in a folder in memory (tmpfs
// when /dev/shm is there), which is decoded into its intermediate WAV file as the batch does.
// A failed decode must leave nothing of the intermediate file behind.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "files/path_text.h"
#include "flac/flac_to_wav.h"

namespace {

// The folder of the run, made once.
const std::string& Folder() {
  static const std::string folder = [] {
    char name[] = "/dev/shm/korven-flac-fuzz-XXXXXX";
    char fallback[] = "/tmp/korven-flac-fuzz-XXXXXX";
    const char* made = mkdtemp(name);
    if (!made) made = mkdtemp(fallback);
    if (!made) abort();
    return std::string(made);
  }();
  return folder;
}

// Stops a stream that would write more than a few megabytes: a few bytes of constant
// subframes can stand for millions of samples.
class BoundedFlacToWav : public FlacToWav {
 protected:
  bool onProgress(uint64_t currentSample, uint64_t, const String&) override {
    return currentSample > (1u << 20);
  }
};

bool Exists(const std::string& path) {
  return access(path.c_str(), F_OK) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string source = Folder() + "/in.flac";
  const std::string intermediate = Folder() + "/in.wav";
  FILE* file = std::fopen(source.c_str(), "wb");
  if (!file) abort();
  if (size && std::fwrite(data, 1, size, file) != size) abort();
  std::fclose(file);

  BoundedFlacToWav converter;
  String target;
  bool decoded = converter.decode(PathFromUtf8(source.c_str()), target);
  if (!decoded && Exists(intermediate)) __builtin_trap();  // a failure left a partial file
  if (decoded && !Exists(intermediate)) __builtin_trap();
  unlink(intermediate.c_str());
  unlink(source.c_str());
  return 0;
}
