/*
 * Turns the command line into one batch run. ProgramMain reads the text, CollectSwitches stores it
 * in a CommandOptions, the engine loads, and ApplySettings and JobCount then check the numbers. So
 * a malformed switch ends the process before the banner, a well-formed one with a bad value after
 * it. CommandOptions carries the state between the steps: the encoder's part is copied into
 * engine.settings, the batch's part goes on to RunBatch in options.batch.
 */
#include "app/program_main.h"

#include "app/batch_run.h"
#include "app/command_line.h"
#include "app/console_writers.h"
#include "app/switch_table.h"
#include "core/fatal.h"
#include "core/ordered_run.h"
#include "encoder/encoder_engine.h"
#include "files/path.h"
#include "platform/process.h"

namespace {

constexpr const char* kProgramFile = "KORVEN.EXE";
constexpr const char* kProgramVersion = "2.1";
constexpr const char* kWebAddress = "https://korven.example.org";
constexpr const char* kCopyright = "Copyright (c) 2026 The KORVEN developers";

void PrintBanner(EncoderEngine& engine) {
  String lameVersion = engine.VersionText();
  PrintA("%s %s - MP3 Encoder (LAME %s) - %s\r\n", kProgramFile, kProgramVersion,
         lameVersion.TextA(), kWebAddress);
  PrintA("%s\r\n\r\n", kCopyright);
}

}  // namespace

// Uses up the caller's text. Switches may stand before, between or after the files, and a later
// one can replace an earlier one: "/q5 a.wav -q6" gives quality 6.
void CollectSwitches(String& rest, CommandOptions& options) {
  int files = 0;
  while (!rest.IsEmpty()) {
    String token = NextToken(rest);
    // Without this, a rest that still holds text but yields no token would keep the loop running.
    if (token.IsEmpty()) break;
    if (IsSwitch(token)) {
      ApplySwitch(token, options);
    } else if (files == 0) {
      // Kept as typed, quotes included; ProgramMain unquotes source and target later.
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
  // Here and for the four bit rates below, 0 stands for "not given" and leaves the engine's
  // default: "/range,320" checks and sets only the maximum. A rate is checked even when another
  // mode is selected.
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
  // Checked without a test for 0, because 0 is both the default and the best quality.
  if (!settings.SetQuality(options.quality))
    FatalExitFormatA("The quality level must be between %d and %d.", 0, 9);
  if (!settings.SetVbrQuality(options.vbrQuality))
    FatalExitFormatA("The VBR quality must be between %d and %d.", 0, 9);
  if (options.channelMode) settings.channelMode = *options.channelMode;
}

int32_t JobCount(const CommandOptions& options) {
  if (options.everyCore)
    return WorkersForEveryProcessor(kMaxJobs);
  if (options.batch.jobs < 1 || options.batch.jobs > kMaxJobs)
    FatalExitFormatA(
        "The number of files to encode at once %d is not valid.  Must be between "
        "%d and %d.",
        options.batch.jobs, 1, kMaxJobs);
  return options.batch.jobs;
}

void PrintUsage() {
  String usage = UsageText();
  WriteWrappedA(usage.TextA());
}

void ShowUsage() {
  PrintUsage();
  platform::ExitProcessNow(-1);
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
  // changes meaning; the Windows build has none.
  constexpr bool kLinuxConventions = kNativePathStyle == PathStyle::kLinux;
  // Must come before CollectSwitches, which would refuse "--help" as the unknown switch "-help".
  if (kLinuxConventions && (rest.EqualsW(u"--help") || rest.EqualsW(u"-h"))) {
    PrintUsage();
    return 0;
  }
  if (kLinuxConventions && rest.EqualsW(u"--version")) return PrintVersion();
  CollectSwitches(rest, options);

  // Loaded before the usage is considered, so "/?" without a usable engine reports the load
  // failure. The banner needs the engine too, for its version.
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
  // RunBatch reads the count from here, so the checked number replaces the one as typed.
  options.batch.jobs = JobCount(options);
  return RunBatch(engine, options.source, options.target, options.batch);
}
