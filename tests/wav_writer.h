// Small WAV files for tests, generated rather than checked in.
#pragma once

#include <cstdint>
#include <string>

struct WavSpec {
  int channels = 2;
  int sampleRate = 44100;
  int bitsPerSample = 16;  // 8 or 16
  int frames = 44100;      // sample frames (one sample per channel each)
};

// A canonical RIFF/WAVE file (16-byte "fmt " chunk, then "data") holding a 440 Hz tone.
std::string WavBytes(const WavSpec& spec);
// A two-minute stereo file, made once: long enough that a key or a signal reliably arrives
// while it is encoded.
const std::string& LongWav();
