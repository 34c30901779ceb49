// The switch table of the command line: one row per switch, in matching order, each with its
// name, how its name is matched, what kind of value follows it, what it sets and its line of
// the usage text with the value that line shows.
#pragma once

#include <cstdint>

#include "core/string.h"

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
  bool update = false;            // /update: pass over sources whose MP3 is up to date
  bool id3v23 = false;            // /id3v23: write ID3v2.3 tags
  bool yes = false;               // /yes: answer the question with yes
  bool summary = false;           // /summary: the closing counts and failed files
  bool listSources = false;       // /list: the source argument is a list file
  int32_t share = 0;              // /shardK,N: this run's share K
  int32_t shares = 0;             // /shardK,N: N; 0: every source
  String source;                  // first file argument
  String target;                  // second file argument
};

// Applies one switch (its text after the "/" or "-") to options, trying the switch table's rows
// in order. A malformed /range or /strict value and an unknown switch end the process.
void ApplySwitch(String& switchText, CommandOptions& options);

// The usage text: the synopsis and the switch lines come from the table, listed by name.
String UsageText();
