#include "app/program_main.h"

#include "app/batch_run.h"
#include "app/command_line.h"
#include "app/console.h"
#include "core/fatal.h"
#include "encoder/encoder_engine.h"
#include "platform/process.h"

namespace {

constexpr const char* kProgramFile = "KORVEN.EXE";
constexpr const char* kProgramVersion = "2.1";
constexpr const char* kWebAddress = "https://korven.example.org";
constexpr const char* kCopyright = "Copyright (c) 2026 The KORVEN developers";

bool IsName(const String& text, const char16_t* name) {
  return text.EqualsNoCaseW(name);
}

bool TakePrefix(String& text, const char16_t* name) {
  return text.RemovePrefixNoCaseW(name, kToTerminator);
}

void ApplyRange(String& value, CommandOptions& options) {
  if (!ParseRange(value, options.minBitRate, options.maxBitRate)) {
    FatalExitA(
        "The /range switch must be followed by the minimum bit rate, a comma, and the maximum "
        "bit rate.  Spaces are not allowed.");
  }
}

void ApplyStrict(const String& value, CommandOptions& options) {
  if (value.EqualsW(u"0")) {
    options.strictIso = false;
  } else if (value.EqualsW(u"1")) {
    options.strictIso = true;
  } else {
    FatalExitA("The /strict switch must be followed by 0 or 1.");
  }
}

void PrintBanner(EncoderEngine& engine) {
  String lameVersion = engine.VersionText();
  PrintA("%s %s - MP3 Encoder (LAME %s) - %s\r\n", kProgramFile, kProgramVersion,
         lameVersion.TextA(), kWebAddress);
  PrintA("%s\r\n\r\n", kCopyright);
}

}  // namespace

void ApplySwitch(String& text, CommandOptions& options) {
  // Rows in matching order: most match by prefix, so /quality5 is /q with the value
  // "uality5" and /srate is /sr with the value 0.
  if (IsName(text, u"nologo")) {
    options.showBanner = false;
  } else if (IsName(text, u"ai")) {
    options.reportSource = true;
  } else if (IsName(text, u"ao")) {
    options.reportTarget = true;
  } else if (TakePrefix(text, u"sr")) {
    options.sampleRate = text.ToIntW();
  } else if (TakePrefix(text, u"cbr")) {
    options.cbrBitRate = text.ToIntW();
    options.bitRateMode = 0;
  } else if (TakePrefix(text, u"crc")) {
    options.crcSwitch = true;
  } else if (TakePrefix(text, u"abr")) {
    options.abrBitRate = text.ToIntW();
    options.bitRateMode = 2;
  } else if (TakePrefix(text, u"vbr")) {
    options.bitRateMode = 1;
  } else if (TakePrefix(text, u"range")) {
    ApplyRange(text, options);
  } else if (TakePrefix(text, u"q")) {
    options.quality = text.ToIntW();
  } else if (TakePrefix(text, u"vq")) {
    options.vbrQuality = text.ToIntW();
  } else if (text.CompareNoCaseW(u"mono", kToTerminator) == 0) {
    options.channelMode = 3;
  } else if (text.CompareNoCaseW(u"stereo", kToTerminator) == 0) {
    options.channelMode = 0;
  } else if (IsName(text, u"kif")) {
    options.keepIntermediate = true;
  } else if (TakePrefix(text, u"strict")) {
    ApplyStrict(text, options);
  } else if (text.EqualsW(u"?")) {
    options.showUsage = true;
  } else {
    InvalidSwitch(text);
  }
}

void CollectSwitches(String& rest, CommandOptions& options) {
  int files = 0;
  while (!rest.IsEmpty()) {
    String token = NextToken(rest);
    if (token.IsEmpty()) break;
    if (IsSwitch(token)) {
      ApplySwitch(token, options);
    } else if (files == 0) {
      options.source = token;
      ++files;
    } else if (files == 1) {
      options.target = token;
      ++files;
    } else {
      InvalidParameter(token);
    }
  }
}

void ApplySettings(const CommandOptions& options, EncoderEngine& engine) {
  EncoderSettings& settings = engine.settings;
  settings.SetBitRateMode(options.bitRateMode);
  settings.strictIso = options.strictIso;
  settings.crcSwitch = options.crcSwitch;
  if (options.sampleRate != 0 && !settings.SetSampleRate(options.sampleRate))
    FatalExitFormatA("The sample rate %d is not valid.", options.sampleRate);
  if (options.cbrBitRate != 0 && !settings.SetCbrBitRate(options.cbrBitRate))
    FatalExitFormatA("The CBR bit rate %d is not valid.", options.cbrBitRate);
  if (options.abrBitRate != 0 && !settings.SetAbrBitRate(options.abrBitRate))
    FatalExitFormatA("The ABR bit rate %d is not valid.  Must be between %d and %d.",
                     options.abrBitRate, 32, 320);
  if (options.minBitRate != 0 && !settings.SetMinBitRate(options.minBitRate))
    FatalExitFormatA("The /range minimum bit rate %d is not valid.", options.minBitRate);
  if (options.maxBitRate != 0 && !settings.SetMaxBitRate(options.maxBitRate))
    FatalExitFormatA("The /range maximum bit rate %d is not valid.", options.maxBitRate);
  if (!settings.SetQuality(options.quality))
    FatalExitFormatA("The quality level must be between %d and %d.", 0, 9);
  if (!settings.SetVbrQuality(options.vbrQuality))
    FatalExitFormatA("The VBR quality must be between %d and %d.", 0, 9);
  if (options.channelMode != -1) settings.channelMode = options.channelMode;
  settings.SetProgress(ShowProgress, 0);
}

void PrintUsage() {
  String rates;
  for (int32_t i = 0; int32_t rate = SampleRateAt(i); ++i) {
    if (i > 0) rates.AppendA(", ", 2);
    rates.AppendIntA(rate);
  }
  PrintWrappedA(
      "This encodes a .WAV or .FLAC file as an .MP3 with the highest possible quality settings "
      "(by default).\r\n"
      "\r\n"
      "Usage:\r\n"
      "KORVEN.EXE [/abr#] [/ai] [/ao] [/cbr#] [/crc] [/kif] [/mono] [/nologo] [/q#] [/range#,#] "
      "[/sr#] [/stereo] [/strict#] [/vbr] [/vq#] source [target]\r\n"
      "\r\n"
      "<source> is the filepath of a .WAV or .FLAC file.\r\n"
      "<target> is the filepath of the .MP3 file.  If omitted, it will have the same folder and "
      "filename, except for the .MP3 extension.\r\n"
      "\r\n"
      "Switches:\r\n"
      "/abr    The Average Bit Rate (ABR) mode is used.  This must be followed by the bit rate.\r\n"
      "/ai     Display a report on the input file.\r\n"
      "/ao     Display a report on the output file.\r\n"
      "/cbr    The Constant Bit Rate (CBR) mode is used.  This must be followed by the bit rate.  "
      "This is the default (320).\r\n"
      "/crc    Generate a CRC for each frame.\r\n"
      "/kif    Keep the intermediate WAV file when decoding a FLAC.\r\n"
      "/mono   Use only a single channel instead of separate left/right channels.\r\n"
      "/nologo Disable the program banner.\r\n"
      "/q      Set the overall quality level (0=best 9=worst).  Defaults to %d.\r\n"
      "/range  Sets the VBR bit rate range: the first number is the minimum and the second is "
      "the maximum.  Defaults to %d,%d.\r\n"
      "/sr     Overrides the sample rate of the source file (%s).\r\n"
      "/stereo Use simple stereo mode instead of joint stereo (not recommended).\r\n"
      "/strict Enforce strict ISO compatibility for old players (0 to disable, 1 to enable).  "
      "Defaults to %d.\r\n"
      "/vbr    Use Variable Bit Rate (VBR) mode.\r\n"
      "/vq     Sets the VBR quality (0=best 9=worst).  Defaults to %d.\r\n",
      0, 128, 320, rates.TextA(), 0, 0);
}

void ShowUsage() {
  PrintUsage();
  ExitProcessNow(-1);
}

int PrintVersion() {
  EncoderEngine engine;
  int32_t loaded = engine.Load();
  if (loaded != 0) {
    PrintA("korven %s (engine not loaded: %s)\n", kProgramVersion,
           EncoderEngine::ErrorName(loaded));
  } else {
    String lameVersion = engine.VersionText();
    PrintA("korven %s (LAME %s)\n", kProgramVersion,
           lameVersion.IsEmpty() ? "version unknown" : lameVersion.TextA());
  }
  return 0;
}

int ProgramMain() {
  CommandOptions options;
  String rest = ReadCommandLine();
  // The Linux conventions, only as the one and only argument, so that no other command line
  // changes meaning.
  if (rest.EqualsW(u"--help")) {
    PrintUsage();
    return 0;
  }
  if (rest.EqualsW(u"--version")) return PrintVersion();
  CollectSwitches(rest, options);

  EncoderEngine engine;
  int32_t loaded = engine.Load();
  if (loaded != 0)
    FatalExitFormatA("Failed to initialize, code %d: %s\r\n", loaded,
                     EncoderEngine::ErrorName(loaded));
  if (options.showBanner) PrintBanner(engine);

  options.source.TrimUnquoteW();
  options.target.TrimUnquoteW();
  if (options.showUsage || options.source.IsEmpty()) ShowUsage();

  ApplySettings(options, engine);
  if (RefuseSourceAsTarget(options.target)) return -1;
  BatchFlags flags;
  flags.reportSource = options.reportSource;
  flags.reportTarget = options.reportTarget;
  flags.keepIntermediate = options.keepIntermediate;
  return RunBatch(engine, options.source, options.target, flags);
}
