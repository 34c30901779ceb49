/*
 * Checks the command line from its text to the program's answers. Two tests stay inside the test
 * process: they run CollectSwitches, one of them ApplySettings too, and compare the result with
 * defaults changed by the row's expect function. The others start the korven program and compare
 * its output and exit code, which also pins the order of the steps: switch errors, engine load,
 * banner, usage, settings, batch. An exit code of -1 is expected as 255, its low eight bits; a
 * fatal message gives 1.
 */
#include "app/program_main.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "app/batch_run.h"
#include "encoder/encoder_engine.h"
#include "tests/batch_output.h"
#include "tests/korven_process.h"
#include "tests/system_helpers.h"
#include "tests/temp_dir.h"
#include "tests/text_helpers.h"
#include "tests/wav_writer.h"

namespace {

// Every field of the options as one line, so that a table row states only what differs from
// the defaults and a wrong extra field shows too.
std::string Describe(const CommandOptions& o) {
  char buffer[512];
  // A channel mode that was not given prints as -1, which no set mode should share. Source and
  // target stand last, so a text too long for the buffer would be cut there and not in the
  // numbers; the short names of the rows fit. The strings made by Narrow live until the call ends,
  // long enough for their c_str pointers. A new option needs its place here, or a wrong value in
  // it goes unnoticed.
  snprintf(buffer, sizeof buffer,
           "banner=%d ai=%d ao=%d sr=%d mode=%d cbr=%d abr=%d range=%d,%d q=%d vq=%d ch=%d crc=%d "
           "strict=%d kif=%d usage=%d jobs=%d every=%d update=%d id3v=%d yes=%d summary=%d "
           "list=%d shard=%d,%d source=[%s] target=[%s]",
           o.showBanner, o.batch.reportSource, o.batch.reportTarget, o.sampleRate,
           static_cast<int>(o.bitRateMode), o.cbrBitRate, o.abrBitRate, o.minBitRate, o.maxBitRate,
           o.quality, o.vbrQuality, o.channelMode ? static_cast<int>(*o.channelMode) : -1,
           o.crcSwitch, o.strictIso, o.batch.keepIntermediate, o.showUsage, o.batch.jobs,
           o.everyCore, o.batch.update, static_cast<int>(o.batch.tags.version), o.batch.yes,
           o.batch.summary, o.batch.listSources, o.batch.share.share, o.batch.share.shares,
           Narrow(o.source).c_str(), Narrow(o.target).c_str());
  return buffer;
}

TEST(ProgramMain, CollectsSwitchesInTableOrder) {
  // expect is a plain function pointer, so a row's lambda converts to it only as long as it
  // captures nothing.
  struct Row {
    const char16_t* line;
    void (*expect)(CommandOptions&);
  };
  // A number is read up to the first character that does not belong to it: "/sr44.1" gives 44,
  // "/q7x" gives 7. The older switches match by their beginning, so "/quality5" is /q with the
  // value "uality5", which reads as 0 and replaces the 3 of /q3. The last mode switch wins but
  // leaves the rates alone: "/cbr128 /vbr" keeps 128 with the mode VBR. An empty lambda says that
  // the line ends at the defaults, as "/strict1 /strict0" does.
  const Row rows[] = {
      {u"-NOLOGO /ai /AO",
       [](CommandOptions& o) {
         o.showBanner = false, o.batch.reportSource = o.batch.reportTarget = true;
       }},
      {u"/sr44.1", [](CommandOptions& o) { o.sampleRate = 44; }},
      {u"/srate", [](CommandOptions&) {}},  // /sr with the value "ate"
      {u"/cbr128 /vbr",
       [](CommandOptions& o) { o.cbrBitRate = 128, o.bitRateMode = BitRateMode::kVbr; }},
      {u"/vbr /cbr", [](CommandOptions& o) { o.bitRateMode = BitRateMode::kCbr; }},
      {u"/crc1", [](CommandOptions& o) { o.crcSwitch = true; }},
      {u"/abr33", [](CommandOptions& o) { o.abrBitRate = 33, o.bitRateMode = BitRateMode::kAbr; }},
      {u"/VBRX", [](CommandOptions& o) { o.bitRateMode = BitRateMode::kVbr; }},
      {u"/range,320", [](CommandOptions& o) { o.minBitRate = 0, o.maxBitRate = 320; }},
      {u"/range320,32abc", [](CommandOptions& o) { o.minBitRate = 320, o.maxBitRate = 32; }},
      {u"/q7x", [](CommandOptions& o) { o.quality = 7; }},
      {u"/q3 /quality5", [](CommandOptions& o) { o.quality = 0; }},
      {u"/q-1 /vq+3", [](CommandOptions& o) { o.quality = -1, o.vbrQuality = 3; }},
      {u"/mono /stereo", [](CommandOptions& o) { o.channelMode = ChannelMode::kStereo; }},
      {u"/stereo /MONO", [](CommandOptions& o) { o.channelMode = ChannelMode::kMono; }},
      {u"/kif /strict1", [](CommandOptions& o) { o.batch.keepIntermediate = o.strictIso = true; }},
      {u"/strict1 /strict0", [](CommandOptions&) {}},
      {u"/?", [](CommandOptions& o) { o.showUsage = true; }},
      {u"/j4", [](CommandOptions& o) { o.batch.jobs = 4; }},
      {u"/j4 /J", [](CommandOptions& o) { o.everyCore = true; }},
      {u"/J /j0", [](CommandOptions& o) { o.batch.jobs = 0; }},  // refused when the settings apply
      {u"/update /ID3V23 -Yes /Summary",
       [](CommandOptions& o) {
         o.batch.update = o.batch.yes = o.batch.summary = true;
         o.batch.tags.version = Id3v2Version::k3;
       }},
      {u"/list /shard2,5",
       [](CommandOptions& o) {
         // The first number counts from 0, so this is the third of five shares.
         o.batch.listSources = true, o.batch.share = {2, 5};
       }},
      {u"a.wav \"b c.mp3\"",
       [](CommandOptions& o) { o.source = String(u"a.wav"), o.target = String(u"\"b c.mp3\""); }},
      {u"/q5 a.wav -q6", [](CommandOptions& o) { o.quality = 6, o.source = String(u"a.wav"); }},
  };
  for (const Row& row : rows) {
    String line(row.line);
    // Taken before CollectSwitches, which uses up the line.
    SCOPED_TRACE(Narrow(line));
    // Both start from the same defaults; one is changed by the parser, the other by the row.
    CommandOptions actual, expected;
    CollectSwitches(line, actual);
    row.expect(expected);
    EXPECT_EQ(Describe(actual), Describe(expected));
  }
}

#if defined(_WIN32)
// A macro and not a constant, so that the compiler can join it with the string literals around it
// in kUsage. The usage shows the separator of the platform it runs on.
#define FOLDER_TARGET_END "\\"
#else
#define FOLDER_TARGET_END "/"
#endif

// Written out in full instead of taken from UsageText, so that an accidental change of the text
// fails a test; a wanted change has to be made here as well. The switches stand in alphabetical
// order in both lists. The long lines are unbroken because the captured output is expected without
// added wrapping.
const char kUsage[] =
    "This encodes a .WAV or .FLAC file as an .MP3 with the highest possible quality settings (by "
    "default).\r\n"
    "\r\n"
    "Usage:\r\n"
    "KORVEN.EXE [/abr#] [/ai] [/ao] [/cbr#] [/crc] [/dry] [/id3v23] [/j#] [/kif] [/list] [/mono] "
    "[/nologo] [/q#] [/range#,#] [/shard#,#] [/sr#] [/stereo] [/strict#] [/summary] [/sync] "
    "[/update] [/vbr] [/vq#] [/yes] "
    "source [target]\r\n"
    "\r\n"
    "<source> is the filepath of a .WAV or .FLAC file.\r\n"
    "<target> is the filepath of the .MP3 file.  If omitted, it will have the same folder and "
    "filename, except for the .MP3 extension.\r\n"
    "A <target> that ends with " FOLDER_TARGET_END " or is an existing folder receives the MP3s, "
    "each under its "
    "source's path relative to the folder searched (with /s), missing folders created.\r\n"
    "\r\n"
    "Switches:\r\n"
    "/abr    The Average Bit Rate (ABR) mode is used.  This must be followed by the bit rate.\r\n"
    "/ai     Display a report on the input file.\r\n"
    "/ao     Display a report on the output file.\r\n"
    "/cbr    The Constant Bit Rate (CBR) mode is used.  This must be followed by the bit rate.  "
    "This is the default (320).\r\n"
    "/crc    Generate a CRC for each frame.\r\n"
    "/dry    With /sync: print what it would do, one line each, and change nothing.\r\n"
    "/id3v23 Write the ID3v2 tag as version 2.3 (for older players) instead of 2.4.\r\n"
    "/j      Encode N files at once; /j alone uses every core.\r\n"
    "/kif    Keep the intermediate WAV file when decoding a FLAC.\r\n"
    "/list   <source> is a file that lists the sources, one path per line or separated by NUL "
    "bytes (\"-\" reads standard input); relative paths are taken from the current folder, "
    "which a folder <target> mirrors.\r\n"
    "/mono   Use only a single channel instead of separate left/right channels.\r\n"
    "/nologo Disable the program banner.\r\n"
    "/q      Set the overall quality level (0=best 9=worst).  Defaults to 0.\r\n"
    "/range  Sets the VBR bit rate range: the first number is the minimum and the second is the "
    "maximum.  Defaults to 128,320.\r\n"
    "/shard  Convert only share K of N of the sources (/shardK,N, 0 <= K < N); the share of a "
    "source depends only on its path below the folder searched.\r\n"
    "/sr     Overrides the sample rate of the source file (32000, 44100, 48000).\r\n"
    "/stereo Use simple stereo mode instead of joint stereo (not recommended).\r\n"
    "/strict Enforce strict ISO compatibility for old players (0 to disable, 1 to enable).  "
    "Defaults to 0.\r\n"
    "/summary After the last file, show the numbers of files converted, passed over and failed, "
    "and each failed file; the exit code is 3 when any failed.\r\n"
    "/sync   Keep the folder <target> a mirror of the sources: convert what is new or changed, "
    "rewrite only the tag where only tags changed, move the MP3 of a renamed source, and remove "
    "the MP3s (recorded by an earlier run) of sources that are gone.\r\n"
    "/update Pass over a source whose MP3 target exists and is not older than the source.\r\n"
    "/vbr    Use Variable Bit Rate (VBR) mode.\r\n"
    "/vq     Sets the VBR quality (0=best 9=worst).  Defaults to 0.\r\n"
    "/yes    Answer the question after problems with the source with yes, without asking.\r\n";

// A missing source leads to the usage with exit code -1. The second run compares the whole output,
// which shows that /nologo removes the banner and nothing else.
TEST(ProgramMain, UsageWithAndWithoutBanner) {
  KorvenResult plain = RunKorven({});
  EXPECT_EQ(plain.exitCode, 255);
  EXPECT_EQ(AfterBanner(plain.out), kUsage);

  KorvenResult quiet = RunKorven({"/nologo"});
  EXPECT_EQ(quiet.exitCode, 255);
  EXPECT_EQ(quiet.out, kUsage);
}

TEST(ProgramMain, HelpAndVersionAloneAnswerWithExitCodeZero) {
  // The Windows build has no such options: there "--help" goes to CollectSwitches like other
  // switches.
  SKIP_ON_WINDOWS(kLinuxAdaptations);
  for (const char* option : {"--help", "-h"}) {
    KorvenResult help = RunKorven({option});
    EXPECT_EQ(help.exitCode, 0) << option;
    // The whole output is the usage although /nologo is not given, because ProgramMain answers
    // before it loads the engine and prints the banner.
    EXPECT_EQ(help.out, kUsage) << option;
  }

  KorvenResult version = RunKorven({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  // LAME's number comes from the engine library, so only its form is checked: digits, a point and
  // at least two digits, as in 3.100. regex_match has to cover the whole output, so a banner or a
  // carriage return before the line end would fail.
  EXPECT_TRUE(std::regex_match(version.out, std::regex(R"(korven 2\.1 \(LAME \d+\.\d{2,}\)\n)")))
      << version.out;
}

// A token that names an existing file or folder at the top of the tree is a file argument
// unless it is a switch's name exactly: /usr is the folder, not /u followed by "sr".
TEST(ProgramMain, ExistingTopLevelPathIsAFileArgument) {
  SKIP_ON_WINDOWS(kLinuxAdaptations);
  KorvenResult folder = RunKorven({"/nologo", "/usr"});
  EXPECT_EQ(folder.exitCode, 255);
  // The batch's own message proves that the token arrived as the source. As a switch it would have
  // ended with exit code 1.
  EXPECT_EQ(folder.out, "The file \"/usr\" does not exist.\r\n");
  // Without such a path the token stays a switch.
  ASSERT_FALSE(std::filesystem::exists("/usrx"));
  KorvenResult other = RunKorven({"/nologo", "/usrx"});
  EXPECT_EQ(other.exitCode, 1);
  // The message shows the token without its leading slash. The assertion above keeps this result
  // meaningful: if the path existed, the token would be a file argument.
  EXPECT_EQ(other.out, "\r\nInvalid command line switch:\r\nusrx\r\n");
}

TEST(ProgramMain, UsageRequestWinsOverAValidSource) {
  ScopedTempDir dir;
  dir.Write("a.wav", WavBytes({}));
  // "/?" stands after the source on purpose: the request is only recorded while the tokens are
  // collected and acted on afterwards, so its place does not matter. The missing MP3 below shows
  // that no conversion ran.
  KorvenResult result = RunKorven({"/nologo", "a.wav", "/?"}, "", dir.path());
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_EQ(result.out, kUsage);
  EXPECT_FALSE(std::filesystem::exists(dir.File("a.mp3")));
}

// The banner is not switched off before the error in these rows, and yet the output starts with
// the message: CollectSwitches ends the process before the engine loads.
TEST(ProgramMain, SwitchErrorsEndBeforeTheBanner) {
  const std::string range =
      "The /range switch must be followed by the minimum bit rate, a comma, and the maximum bit "
      "rate.  Spaces are not allowed.";
  const std::string strict = "The /strict switch must be followed by 0 or 1.";
  // The first refused token ends the run, so "a.wav" after "/strict2" need not exist. "/range" and
  // "128,320" are two arguments, which leaves the switch without its numbers; that is the case the
  // message means by spaces. The share count 4294967300 is 4 more than 2 to the power of 32:
  // wrapped to 32 bits it would pass as share 0 of 4, so it must be refused.
  struct Row {
    std::vector<std::string> args;
    std::string message;
  } rows[] = {
      {{"/x"}, "Invalid command line switch:\r\nx"},
      // The new switches match their whole names only.
      {{"/updates"}, "Invalid command line switch:\r\nupdates"},
      {{"/y"}, "Invalid command line switch:\r\ny"},
      {{"/sum"}, "Invalid command line switch:\r\nsum"},
      {{"/id3v24"}, "Invalid command line switch:\r\nid3v24"},
      {{"a.wav", "-Bogus"}, "Invalid command line switch:\r\nBogus"},
      {{"/"}, "Invalid command line switch:\r\n"},
      {{"a.wav", "b.mp3", "c d"}, "Invalid command line parameter:\r\n\"c d\""},
      {{"/strict"}, strict},
      {{"/strict2", "a.wav"}, strict},
      {{"/strictX"}, strict},
      {{"/range", "128,320"}, range},
      {{"/range128;320"}, range},
      {{"/range128,"}, range},
      {{"/shard0,4294967300"},
       "The /shard switch must be followed by the share of this run, a comma, and the number of "
       "shares, the share from 0 to one less than the number.  Spaces are not allowed."},
      // --help and --version are themselves only as the one argument.
      {{"a.wav", "--help"}, "Invalid command line switch:\r\n-help"},
      {{"--version", "/nologo"}, "Invalid command line switch:\r\n-version"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args[0]);
    KorvenResult result = RunKorven(row.args);
    EXPECT_EQ(result.exitCode, 1);
    // The fatal hook adds a line end unless the message has one.
    std::string end = row.message.back() == '\n' ? "" : "\r\n";
    // Just the row "/" has an empty name, so its message already ends in a line break and gets no
    // second one.
    EXPECT_EQ(result.out, "\r\n" + row.message + end);
  }
}

// a.wav is never created: the settings are checked before the batch looks for the source, so the
// message about the value comes first.
TEST(ProgramMain, RejectedSettingsEndAfterTheBanner) {
  // "/jx" holds no digits and reads as 0, which is below the minimum of 1. The large numbers are
  // chosen so that wrapping would hide them: less 4294967296 they become 320, 44100, 0, 320 and 2,
  // each of which would be accepted. They are held at 2147483647, the largest 32-bit value, and
  // that is the number the messages show.
  struct Row {
    const char* value;
    const char* message;
  } rows[] = {
      {"/q10", "The quality level must be between 0 and 9."},
      {"/q-1", "The quality level must be between 0 and 9."},
      {"/vq10", "The VBR quality must be between 0 and 9."},
      {"/cbr100", "The CBR bit rate 100 is not valid."},
      {"/abr400", "The ABR bit rate 400 is not valid.  Must be between 32 and 320."},
      {"/sr22050", "The sample rate 22050 is not valid."},
      {"/range100,320", "The /range minimum bit rate 100 is not valid."},
      {"/range128,100", "The /range maximum bit rate 100 is not valid."},
      {"/j0", "The number of files to encode at once 0 is not valid.  Must be between 1 and 64."},
      {"/j65", "The number of files to encode at once 65 is not valid.  Must be between 1 and 64."},
      {"/jx", "The number of files to encode at once 0 is not valid.  Must be between 1 and 64."},
      // Numbers that do not fit 32 bits are refused, not wrapped around into accepted ones.
      {"/cbr4294967616", "The CBR bit rate 2147483647 is not valid."},
      {"/sr4295011396", "The sample rate 2147483647 is not valid."},
      {"/q4294967296", "The quality level must be between 0 and 9."},
      {"/range128,4294967616", "The /range maximum bit rate 2147483647 is not valid."},
      {"/j4294967298",
       "The number of files to encode at once 2147483647 is not valid.  Must be between 1 and "
       "64."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    KorvenResult result = RunKorven({row.value, "a.wav"});
    EXPECT_EQ(result.exitCode, 1);
    // The line break in front belongs to the fatal message, not to the banner.
    EXPECT_EQ(AfterBanner(result.out), std::string("\r\n") + row.message + "\r\n");
  }
}

TEST(ProgramMain, AcceptedSettingsReachTheBatch) {
  // Values that pass every check; the missing source then ends the batch with -1.
  ScopedTempDir dir;
  // The values sit at the edges of the checks. 33 is fine for ABR, which takes a range and not a
  // fixed list; "/range320,32" passes because ApplySettings checks each end by itself and does not
  // compare them; "/cbr" has no number and keeps the default; 64 is the highest job count.
  for (const char* value :
       {"/abr33", "/range320,32", "/strict0", "/cbr", "/sr48000", "/j", "/j64"}) {
    SCOPED_TRACE(value);
    KorvenResult result = RunKorven({"/nologo", value, "missing.wav"}, "", dir.path());
    EXPECT_EQ(result.exitCode, 255);
    // Reaching the batch's message proves that no check stopped the run. It names the path in the
    // folder of the run, not the bare name that was typed.
    EXPECT_EQ(result.out, "The file \"" + dir.File("missing.wav") + "\" does not exist.\r\n");
  }
}

// Two files from an expanded wildcard look just like a source and a target, so the extension of
// the target is what gives the mistake away.
TEST(ProgramMain, TargetWithTheExtensionOfASourceIsRefused) {
  // `korven *.wav` expanded by the shell: the second source would be overwritten.
  ScopedTempDir dir;
  const std::string wave = WavBytes({.frames = 4410});
  dir.Write("a.wav", wave);
  dir.Write("b.wav", wave);
  // One target exists, one differs in case, and one lies in a folder that was never created: the
  // refusal depends on the extension without regard to case, not on the file being there.
  for (const char* target : {"b.wav", "B.WAV", "sub/c.Flac"}) {
    SCOPED_TRACE(target);
    KorvenResult result = RunKorven({"/nologo", "a.wav", target}, "", dir.path());
    EXPECT_EQ(result.exitCode, 255);
    // Cut at the last point with its case kept, since the hint repeats it as typed: "B.WAV" leads
    // to "*.WAV". strrchr finds a point in each of these targets; without one it would return
    // null.
    const std::string extension = strrchr(target, '.');
    EXPECT_EQ(result.out, std::string("The target \"") + target +
                              "\" is a WAV or FLAC file, which would be overwritten with MP3 data, "
                              "so nothing was converted.\r\nTo convert several files, put the "
                              "wildcard in quotes so that KORVEN expands it: korven \"*" +
                              extension + "\"\r\n");
  }
  // Checked once after the three runs, as the sources must have survived them all.
  EXPECT_EQ(ScopedTempDir::Read(dir.File("b.wav")), wave);
  EXPECT_FALSE(std::filesystem::exists(dir.File("a.mp3")));

  // Three sources keep the error of a third file argument.
  dir.Write("c.wav", wave);
  // CollectSwitches stops at the third file, before RefuseSourceAsTarget is reached, hence exit
  // code 1 and a different message.
  KorvenResult three = RunKorven({"/nologo", "a.wav", "b.wav", "c.wav"}, "", dir.path());
  EXPECT_EQ(three.exitCode, 1);
  EXPECT_EQ(three.out, "\r\nInvalid command line parameter:\r\nc.wav\r\n");
  EXPECT_EQ(ScopedTempDir::Read(dir.File("b.wav")), wave);
  EXPECT_FALSE(std::filesystem::exists(dir.File("a.mp3")));
}

// The rows cover a missing library, one without a required function and one that cannot tell its
// version. The "/?" rows expect the load error and no usage, because ProgramMain loads the engine
// first. --version still ends with 0, as a failed load is part of its answer.
TEST(ProgramMain, EngineLibraryProblems) {
  // A copy of the program in a folder with the given library (or none) as its engine.
  struct Row {
    const char* library;  // without its ending
    std::vector<std::string> args;
    int exitCode;
    std::string out;
    bool whole;  // out is the whole output, not a part of it
    bool linuxOnly;  // --version is one of the Linux adaptations
  } rows[] = {
      {nullptr,
       {"/?"},
       1,
       "\r\nFailed to initialize, code 2: lame_enc.dll does not exist\r\n",
       true,
       false},
      {nullptr,
       {"--version"},
       0,
       "korven 2.1 (engine not loaded: lame_enc.dll does not exist)\n",
       true,
       true},
      {"lame_enc_no_init",
       {"/?"},
       1,
       "\r\nFailed to initialize, code 3: lame_enc.dll does not contain a required function\r\n",
       true,
       false},
      {"lame_enc_no_version", {"--version"}, 0, "korven 2.1 (LAME version unknown)\n", true, true},
      // Without a version the banner's parentheses hold the word LAME and a space.
      {"lame_enc_no_version", {}, 255, "KORVEN.EXE 2.1 - MP3 Encoder (LAME ) - ", false, false},
  };
  const std::string bin = KORVEN_BIN_DIR, program = std::string("korven") + kProgramEnding;
  for (const Row& row : rows) {
    // The trace needs a string, and library is null in the rows without an engine.
    SCOPED_TRACE(row.library ? row.library : "none");
#if defined(_WIN32)
    // The option exists only on Linux; on Windows these rows would end as invalid switches.
    if (row.linuxOnly) continue;
#endif
    // A new folder for each row, so that the library of the row before cannot be found.
    ScopedTempDir dir;
    // The program is copied because it picks up the engine from its own folder; run from the build
    // folder it would find the real one.
    std::filesystem::copy_file(bin + "/" + program, dir.File(program));
    if (row.library) {
      // Renamed while copying: the program looks for lame_enc, whatever the test library is
      // called. Its messages say lame_enc.dll on Linux too.
      std::filesystem::copy_file(bin + "/" + row.library + kLibraryEnding,
                                 dir.File(std::string("lame_enc") + kLibraryEnding));
    }
    KorvenProcess process(row.args, KorvenProcess::Mode::kPipes, "", dir.File(program));
    KorvenResult result = process.Finish();
    EXPECT_EQ(result.exitCode, row.exitCode);
    if (row.whole) {
      EXPECT_EQ(result.out, row.out);
    } else {
      // Position 0 means that the output starts with the text, so nothing may be printed before
      // the banner.
      EXPECT_EQ(result.out.find(row.out), 0u) << result.out;
    }
  }
}

TEST(ProgramMain, SettingsReachTheEncoder) {
  struct Row {
    const char16_t* line;
    void (*expect)(EncoderSettings&);
  };
  // The empty line checks that the defaults of CommandOptions and EncoderSettings agree, since the
  // quality levels are copied over even when no switch was given. "/abr192 /vbr /cbr128" ends in
  // CBR with vbrMethod at its default, and still both rates arrive. vbrMethod is 3 for /vbr and 4
  // for /abr.
  const Row rows[] = {
      {u"", [](EncoderSettings&) {}},
      {u"/vbr /range32,256 /vq4",
       [](EncoderSettings& s) {
         s.vbrMethod = 3, s.minBitRate = 32, s.maxBitRate = 256, s.vbrQuality = 4;
       }},
      {u"/abr192 /vbr /cbr128", [](EncoderSettings& s) { s.cbrBitRate = 128, s.abrBitRate = 192; }},
      {u"/cbr /abr", [](EncoderSettings& s) { s.vbrMethod = 4; }},
      {u"/mono /crc /strict1 /q9",
       [](EncoderSettings& s) {
         s.channelMode = ChannelMode::kMono, s.crcSwitch = s.strictIso = true, s.quality = 9;
       }},
      {u"/stereo /sr48000",
       [](EncoderSettings& s) { s.channelMode = ChannelMode::kStereo, s.sampleRate = 48000; }},
  };
  for (const Row& row : rows) {
    String line(row.line);
    SCOPED_TRACE(Narrow(line));
    CommandOptions options;
    CollectSwitches(line, options);
    // Load is not called: ApplySettings needs nothing but the settings. The rows must hold valid
    // values, because a rejected one would end the test process itself.
    EncoderEngine engine;
    ApplySettings(options, engine);
    EncoderSettings expected;
    row.expect(expected);
    const EncoderSettings& actual = engine.settings;
    // Compared field by field so that a failure names the setting. A setting added to
    // EncoderSettings needs its own line here.
    EXPECT_EQ(actual.sampleRate, expected.sampleRate);
    EXPECT_EQ(actual.channelMode, expected.channelMode);
    EXPECT_EQ(actual.quality, expected.quality);
    EXPECT_EQ(actual.cbrBitRate, expected.cbrBitRate);
    EXPECT_EQ(actual.vbrMethod, expected.vbrMethod);
    EXPECT_EQ(actual.vbrQuality, expected.vbrQuality);
    EXPECT_EQ(actual.maxBitRate, expected.maxBitRate);
    EXPECT_EQ(actual.minBitRate, expected.minBitRate);
    EXPECT_EQ(actual.abrBitRate, expected.abrBitRate);
    EXPECT_EQ(actual.strictIso, expected.strictIso);
    EXPECT_EQ(actual.crcSwitch, expected.crcSwitch);
  }
}

}  // namespace
