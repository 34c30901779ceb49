// The switch table of the command line: one row per switch, in matching order, each with its
// name, how its name is matched, what kind of value follows it, what it sets and its line of
// the usage text with the value that line shows.
#pragma once

#include <cstdint>
#include <optional>

#include "app/batch_settings.h"
#include "core/string.h"
#include "encoder/encoder_settings.h"

// The values collected from the switches: what the encoder is asked (checked when it is
// applied) and the batch's settings, which the rows write directly.
struct CommandOptions {
  bool showBanner = true;  // /nologo clears it
  bool showUsage = false;  // /?

  // The encoder's settings; 0: not given.
  int32_t sampleRate = 0;                       // /sr
  BitRateMode bitRateMode = BitRateMode::kCbr;  // /cbr, /vbr, /abr
  int32_t cbrBitRate = 0;                       // /cbr
  int32_t abrBitRate = 0;                       // /abr
  int32_t minBitRate = 0;                       // /range
  int32_t maxBitRate = 0;                       // /range
  int32_t quality = 0;                          // /q
  int32_t vbrQuality = 0;                       // /vq
  std::optional<ChannelMode> channelMode;       // /stereo, /mono
  bool crcSwitch = false;                       // /crc
  bool strictIso = false;                       // /strict0, /strict1

  BatchSettings batch;     // batch.jobs: /jN, checked by JobCount
  bool everyCore = false;  // /j alone: one file per processor the process may run on
  String source;           // first file argument
  String target;           // second file argument
};

// Applies one switch (its text after the "/" or "-") to options, trying the switch table's rows
// in order. A malformed /range or /strict value and an unknown switch end the process.
void ApplySwitch(String& switchText, CommandOptions& options);
// Whether switchText (without its "/" or "-") is a switch name of the table exactly, in any
// letter case, without a value.
bool IsSwitchName(const String& switchText);

// The row of the switch table that ApplySwitch takes for a switch text: the first that matches
// it, whose name a prefix match then removes from the text; -1 when none does.
int32_t MatchingSwitchRow(String& switchText);
// The table's rows and their names, in matching order.
int32_t SwitchRowCount();
const char16_t* SwitchRowName(int32_t row);

// The usage text: the synopsis and the switch lines come from the table, listed by name.
String UsageText();
