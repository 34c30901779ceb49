// The program's entry: switch collection, engine load, banner, usage, settings checks, and the
// hand-over to the batch run.
#pragma once

#include <cstdint>

#include "core/string.h"

class EncoderEngine;

// The values collected from the switches.
struct CommandOptions {
  bool showBanner = true;         // /nologo clears it
  bool reportSource = false;      // /ai
  bool reportTarget = false;      // /ao
  int32_t sampleRate = 0;         // /sr; 0: not given
  int32_t bitRateMode = 0;        // 0 CBR, 1 VBR, 2 ABR
  int32_t cbrBitRate = 0;         // /cbr; 0: not given
  int32_t abrBitRate = 0;         // /abr; 0: not given
  int32_t minBitRate = 0;         // /range; 0: not given
  int32_t maxBitRate = 0;         // /range; 0: not given
  int32_t quality = 0;            // /q
  int32_t vbrQuality = 0;         // /vq
  int32_t channelMode = -1;       // /stereo 0, /mono 3; -1: not given
  bool crcSwitch = false;         // /crc
  bool strictIso = false;         // /strict0, /strict1
  bool keepIntermediate = false;  // /kif
  bool showUsage = false;         // /?
  int32_t jobs = 1;               // /jN: files encoded at once
  bool everyCore = false;         // /j alone: one file per core
  String source;                  // first file argument
  String target;                  // second file argument
};

// Applies one switch (its text after the "/" or "-") to options, trying the switch table's rows
// in order. A malformed /range or /strict value and an unknown switch end the process.
void ApplySwitch(String& switchText, CommandOptions& options);

// Cuts the command-line text into tokens and collects switches and the two file arguments.
// A third file argument ends the process.
void CollectSwitches(String& rest, CommandOptions& options);

// Applies the collected settings to the encoder, each with its check; a rejected value ends
// the process with its message.
void ApplySettings(const CommandOptions& options, EncoderEngine& engine);

// The most files encoded at once.
constexpr int32_t kMaxJobs = 64;

// The number of files to encode at once: /j alone gives one per core; a count outside 1 to
// kMaxJobs ends the process with its message.
int32_t JobCount(const CommandOptions& options);

// Prints the usage text, the accepted sample rates filled in.
void PrintUsage();
// PrintUsage, then ends the process with exit code -1.
[[noreturn]] void ShowUsage();

// The answer to --version: "korven 2.1 (LAME 3.100)", or the reason the engine did not load in
// the parentheses. Returns the exit code 0.
int PrintVersion();

// The process entry; returns the exit code. "--help" or "--version" alone print the usage or
// the version and return 0.
int ProgramMain();
