#include "app/batch_run.h"
#include "app/console_progress.h"

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <signal.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/report_output.h"
#include "files/memory_stream.h"
#include "files/path_text.h"
#include "platform/clock.h"
#include "tests/batch_output.h"
#include "tests/flac_files.h"
#include "tests/korven_process.h"
#include "tests/system_helpers.h"
#include "tests/temp_dir.h"
#include "tests/wav_writer.h"

namespace {

namespace fs = std::filesystem;

TEST(ConsoleProgress, ThrottlesToOneLineEvery200Milliseconds) {
  ProgressThrottle throttle;
  struct Step {
    uint32_t now;
    bool due;
  } steps[] = {
      {5000, true},          // the first line is always due
      {5100, false},         //
      {5200, false},         // exactly 200 ms: not more than 200
      {5201, true},          //
      {5300, false},         //
      {0xFFFFFFF0u, true},   // far away (the distance is the absolute difference)
      {0x00000010u, false},  // 32 ms later, across the wrap of the counter
      {0x000000DAu, true},   // 234 ms after the last line
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.now);
    EXPECT_EQ(throttle.Due(step.now), step.due);
  }
}

TEST(ConsoleProgress, PrintsTruncatedPercentOnlyWhenDue) {
  FakeTicks ticks;
  uint32_t& fakeNow = FakeTicks::now;
  ConsoleProgress printer;
  testing::internal::CaptureStdout();
  fakeNow = 1000;
  EXPECT_FALSE(printer.Report(1, 3));  // 33%
  fakeNow = 1100;
  EXPECT_FALSE(printer.Report(2, 3));  // throttled
  fakeNow = 1300;
  EXPECT_FALSE(printer.Report(2, 3));  // 66%
  fakeNow = 1600;
  EXPECT_FALSE(printer.Report(5, 0));  // a total of 0 prints nothing
  fakeNow = 1900;
  EXPECT_FALSE(printer.Report(3, 3));  // 100%
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "33%\r66%\r100%\r");
}

// The closing size line of an MP3 written from a source of wavSize bytes: the size through the
// product's formatter (checked on its own in core/size_text_test.cpp), the rate worked out here.
std::string SizeLine(double wavSize, const std::string& mp3) {
  double mp3Size = static_cast<double>(fs::file_size(mp3));
  return "MP3 size: " + SizeText(mp3Size) + "   Compression rate: " + RateText(wavSize, mp3Size) +
         "\r\n";
}

std::string SizeLine(const std::string& wav, const std::string& mp3) {
  return SizeLine(static_cast<double>(fs::file_size(wav)), mp3);
}

// The block of lines one converted file gives (without /ai).
std::string Converted(const std::string& wav, const std::string& mp3) {
  return wav + "\r\n\r    \rMP3 encode successful.  T\r\n" + SizeLine(wav, mp3);
}

TEST(RunBatch, ConvertsOneFileBesideItsSource) {
  ScopedTempDir dir;
  std::string wav = dir.Write("a.wav", WavBytes({}));
  KorvenResult result = RunKorven({"/nologo", "a.wav"}, "", dir.path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(NormalizeBatchOutput(result.out), Converted(wav, dir.File("a.mp3")));
  EXPECT_TRUE(LooksLikeMp3(dir.File("a.mp3")));
  // The first percentage is always printed; later ones only every 200 ms.
  EXPECT_NE(result.out.find("%\r"), std::string::npos);
}

TEST(RunBatch, SourceReportShowsTheFormatRecord) {
  ScopedTempDir dir;
  std::string wav = dir.Write("a.wav", WavBytes({}));
  std::string mono8 = dir.Write(
      "m.wav", WavBytes({.channels = 1, .sampleRate = 32000, .bitsPerSample = 8, .frames = 8000}));
  KorvenResult result = RunKorven({"/nologo", "/ai", "a.wav;m.wav"}, "", dir.path());
  EXPECT_EQ(result.exitCode, 0);
  std::string expected = wav + "\r\nSOURCE DETAILS\r\n       File: " + wav +
                         "\r\n   Channels: 2\r\nSamples/sec: 44100\r\n  Bytes/sec: 176400\r\n"
                         "Block align: 4\r\nBits/sample: 16\r\n"
                         "\r    \rMP3 encode successful.  T\r\n" +
                         SizeLine(wav, dir.File("a.mp3")) + "\r\n" + mono8 +
                         "\r\nSOURCE DETAILS\r\n       File: " + mono8 +
                         "\r\n   Channels: 1\r\nSamples/sec: 32000\r\n  Bytes/sec: 32000\r\n"
                         "Block align: 1\r\nBits/sample: 8\r\n"
                         "\r    \rMP3 encode successful.  T\r\n" +
                         SizeLine(mono8, dir.File("m.mp3"));
  EXPECT_EQ(NormalizeBatchOutput(result.out), expected);
}

// The target report of an MP3 file, as UTF-8 text.
std::string TargetDetails(const std::string& mp3) {
  MemoryStream report;
  WriteTargetDetails(PathFromUtf8(mp3.c_str()), report);
  String utf8;
  ToCodePage(report.buffer().TextW(), report.buffer().CountW(), utf8, kCodePageUtf8, "?", false);
  return std::string(utf8.TextA(), utf8.length);
}

TEST(RunBatch, TargetReportComesAfterTheEncodeAndBeforeTheSizeLine) {
  ScopedTempDir dir;
  std::string wav = dir.Write("a.wav", WavBytes({}));
  KorvenResult result = RunKorven({"/nologo", "/ao", "a.wav"}, "", dir.path());
  EXPECT_EQ(result.exitCode, 0);
  const std::string report = TargetDetails(dir.File("a.mp3"));
  EXPECT_EQ(NormalizeBatchOutput(result.out), wav + "\r\n\r    \rMP3 encode successful.  T\r\n" + report +
                                       SizeLine(wav, dir.File("a.mp3")));
  // The default encode: constant 320 kbps, every frame whole and CRC-protected, an Info frame.
  for (const char* line :
       {"\r\nTARGET DETAILS\r\n                  File: ", "            Bad frames: 0 (0%)\r\n",
        "              Bit rate: 320 kbps\r\n", "\r\nLAME TAG\r\n"}) {
    EXPECT_NE(report.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(report.find("PROBLEMS DETECTED"), std::string::npos);
}

TEST(RunBatch, SpecificationThatMatchesNothingEndsWithoutQuestion) {
  ScopedTempDir dir;
  KorvenResult result = RunKorven({"/nologo", "*.wav"}, "y", dir.path());
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_EQ(result.out,
            "The file specification \"" + dir.File("*.wav") + "\" does not match any files.\r\n");
}

TEST(RunBatch, FolderWithoutNamesConvertsNothingQuietly) {
  // All folder part and no name: no file and no problem, so no question either.
  ScopedTempDir dir;
  fs::create_directory(dir.File("sub"));
  dir.Write("sub/a.wav", WavBytes({.frames = 4410}));
  KorvenResult result = RunKorven({"/nologo", NativeSlashes("sub/")}, "y", dir.path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_FALSE(fs::exists(dir.File("sub/a.mp3")));
}

TEST(RunBatch, ProblemsLeadToTheQuestion) {
  const std::string question = "\r\nDo you wish to proceed anyway (Y/N)?";
  struct Row {
    const char* input;
    bool converts;
  } rows[] = {{"y", true}, {"Y", true}, {"n", false}, {"\n", false}, {"", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string("input ") + row.input);
    ScopedTempDir dir;
    std::string wav = dir.Write("a.wav", WavBytes({.frames = 4410}));
    KorvenResult result = RunKorven({"/nologo", "a.wav;missing.wav"}, row.input, dir.path());
    EXPECT_EQ(result.exitCode, 0);
    std::string problems = "The file \"" + dir.File("missing.wav") + "\" does not exist.\r\n";
    if (row.converts) {
      EXPECT_EQ(NormalizeBatchOutput(result.out),
                problems + question + "\r\n\r\n" + Converted(wav, dir.File("a.mp3")));
    } else {
      EXPECT_EQ(result.out, problems + question);
      EXPECT_FALSE(fs::exists(dir.File("a.mp3")));
    }
  }
}

TEST(RunBatch, FailedFilesDoNotStopTheBatch) {
  ScopedTempDir dir;
  std::string a = dir.Write("a.wav", WavBytes({.frames = 4410}));
  std::string b = dir.Write("b.wav", "not a wave file");
  // A format chunk followed by a LIST chunk, and no data chunk.
  std::string c = dir.Write(
      "c.wav", WavBytes({.frames = 4410}).substr(0, 36) + std::string("LIST\4\0\0\0abcd", 12));
  std::string adpcm = WavBytes({.frames = 4410});
  adpcm[20] = 2;  // format code 2 (ADPCM)
  std::string d = dir.Write("d.wav", adpcm);
  std::string e = dir.Write("e.wav", WavBytes({.frames = 4410}));
  // Files of the targets' names that the failed encodes must leave alone.
  dir.Write("c.mp3", "c");
  dir.Write("d.mp3", "d");
  KorvenResult result = RunKorven({"/nologo", "*.wav"}, "", dir.path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(NormalizeBatchOutput(result.out),
            Converted(a, dir.File("a.mp3")) + "\r\n" + b +
                "\r\nFailed to determine the source file's audio format.\r\n\r\n" + c +
                "\r\nFailed, code 5: The source file does not contain audio data\r\n\r\n" + d +
                "\r\nFailed, code 13: The source file's audio format is not supported\r\n\r\n" +
                Converted(e, dir.File("e.mp3")));
  EXPECT_FALSE(fs::exists(dir.File("b.mp3")));
  EXPECT_EQ(ScopedTempDir::Read(dir.File("c.mp3")), "c");
  EXPECT_EQ(ScopedTempDir::Read(dir.File("d.mp3")), "d");
}

TEST(RunBatch, TargetThatCannotBeCreatedIsLeftAlone) {
  SKIP_ON_WINDOWS(kWineRoot);
  ScopedTempDir dir;
  std::string wav = dir.Write("a.wav", WavBytes({.frames = 4410}));
  std::string target = dir.Write("locked.mp3", "keep me");
  fs::permissions(target, fs::perms::owner_read | fs::perms::group_read);
  KorvenResult result = RunKorven({"/nologo", "a.wav", "locked.mp3"}, "", dir.path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, wav + "\r\nFailed, code 6: Failed to create the target file\r\n");
  EXPECT_EQ(ScopedTempDir::Read(target), "keep me");
}

TEST(RunBatch, SourceThatWouldBeItsOwnTargetIsKept) {
  // A WAV file called x.mp3 without a target names itself as the target.
  ScopedTempDir dir;
  std::string wave = WavBytes({.frames = 4410});
  std::string source = dir.Write("x.mp3", wave);
  KorvenResult result = RunKorven({"/nologo", "x.mp3"}, "", dir.path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, source + "\r\nFailed, code 6: Failed to create the target file\r\n");
  EXPECT_EQ(ScopedTempDir::Read(source), wave);
}

TEST(RunBatch, OneTargetForSeveralFilesResolvesAgainstEachSource) {
  ScopedTempDir dir;
  fs::create_directory(dir.File("sub"));
  std::string a = dir.Write("a.wav", WavBytes({.frames = 4410}));
  std::string b = dir.Write("sub/b.wav", WavBytes({.frames = 8820}));
  std::string c = dir.Write("c.wav", WavBytes({.channels = 1, .frames = 4410}));
  KorvenResult result =
      RunKorven({"/nologo", NativeSlashes("a.wav;sub/b.wav;c.wav"), "out.mp3"}, "y", dir.path());
  EXPECT_EQ(result.exitCode, 0);
  // sub/b.wav gets its own out.mp3; c.wav would replace a.wav's, so it is left out.
  EXPECT_EQ(result.out.substr(0, result.out.find("\r\n")),
            "The files \"" + a + "\" and \"" + c + "\" would both be written to \"" +
                dir.File("out.mp3") + "\"; only the first is converted.");
  EXPECT_TRUE(LooksLikeMp3(dir.File("sub/out.mp3")));
  EXPECT_TRUE(LooksLikeMp3(dir.File("out.mp3")));
  EXPECT_FALSE(fs::exists(dir.File("a.mp3")));
  std::string tail = NativeSlashes(b) + "\r\n\r    \rMP3 encode successful.  T\r\n" +
                     SizeLine(b, dir.File("sub/out.mp3"));
  std::string out = NormalizeBatchOutput(result.out);
  EXPECT_EQ(out.substr(out.size() - std::min(out.size(), tail.size())), tail);
}

bool HasInfoFrame(const std::string& path) {
  std::string head = ScopedTempDir::Read(path).substr(0, 4096);
  return head.find("Info") != std::string::npos || head.find("Xing") != std::string::npos;
}

TEST(RunBatch, NamesThatAreNotUtf8KeepTheirBytes) {
  SKIP_ON_WINDOWS(kByteNames);
  // Latin-1 names: found by name and by wildcard, written under the exact bytes, and shown as
  // their Windows-1252 characters (here UTF-8 "\xC3\xA9" for the byte 0xE9).
  ScopedTempDir dir;
  std::string cafe = dir.Write("caf\xE9.wav", WavBytes({.frames = 4410}));
  std::string shown = dir.File("caf\xC3\xA9.wav");
  KorvenResult named = RunKorven({"/nologo", "caf\xE9.wav"}, "", dir.path());
  EXPECT_EQ(named.exitCode, 0);
  EXPECT_EQ(NormalizeBatchOutput(named.out), shown + "\r\n\r    \rMP3 encode successful.  T\r\n" +
                                      SizeLine(cafe, dir.File("caf\xE9.mp3")));
  EXPECT_TRUE(HasInfoFrame(dir.File("caf\xE9.mp3")));

  const std::string uber =
      "\xFC"
      "ber.mp3";
  KorvenResult target = RunKorven({"/nologo", "*.wav", uber}, "", dir.path());
  EXPECT_EQ(target.exitCode, 0);
  EXPECT_EQ(target.out.find(shown + "\r\n"), 0u) << target.out;
  EXPECT_TRUE(HasInfoFrame(dir.File(uber)));
  EXPECT_EQ(ScopedTempDir::Names(dir.path()),
            (std::vector<std::string>{"caf\xE9.mp3", "caf\xE9.wav", uber}));
}

#if !defined(_WIN32)  // for the stop tests
// A file specification of a thousand lines that each walk the folders under t/ for a name that
// matches nothing: seconds of expansion.
std::string ManyWalks() {
  std::string spec;
  for (int i = 0; i < 1000; ++i) spec += "t/*.none /s\n";
  return spec;
}

// Ends a run stopped by the user while it encoded a.wav with a terminal attached: the abort
// code, the abort line after a's name, no a.mp3, and the terminal back in line mode.
void FinishStoppedTerminalRun(KorvenProcess& process, const std::string& a,
                              const ScopedTempDir& dir) {
  KorvenResult result = process.Finish();
  EXPECT_EQ(result.exitCode, 254);
  EXPECT_EQ(NormalizeBatchOutput(result.out), a + "\r\nFailed, code 1: Aborted by the user\r\n");
  EXPECT_FALSE(fs::exists(dir.File("a.mp3")));
  EXPECT_TRUE(process.LineMode());
}
#endif

TEST(RunBatch, StopSignalAbortsTheRunAndRemovesThePartialTarget) {
  SKIP_ON_WINDOWS(kSignals);
#if !defined(_WIN32)
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(sig);
    ScopedTempDir dir;
    std::string a = dir.Write("a.wav", LongWav());
    dir.Write("b.wav", WavBytes({.frames = 4410}));
    dir.Write("c.wav", WavBytes({.frames = 4410}));
    KorvenProcess process({"/nologo", "a.wav;b.wav;c.wav"}, KorvenProcess::Mode::kPipes,
                          dir.path());
    ASSERT_TRUE(process.WaitForOutput("%\r"));
    process.Signal(sig);
    KorvenResult result = process.Finish();
    EXPECT_EQ(result.exitCode, 254);
    EXPECT_EQ(NormalizeBatchOutput(result.out), a + "\r\nFailed, code 1: Aborted by the user\r\n");
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) EXPECT_FALSE(fs::exists(dir.File(name)));
  }
#endif
}

TEST(RunBatch, StopRequestInEachPhaseEndsTheRunWithNothingLeft) {
  SKIP_ON_WINDOWS(kSignals);
#if !defined(_WIN32)
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::string waitFor;                           // output that shows the phase has begun
    void (*stop)(KorvenProcess&);                  // the stop request
    std::string (*shown)(const std::string& out);  // what is left to see of the output
    std::string expected;
  } rows[] = {
      // `korven a.wav | head -c 30`: the reader of the output goes away during the encode.
      {"closed output",
       {"/nologo", "a.wav"},
       "%\r",
       [](KorvenProcess& p) { p.CloseOutput(); },
       [](const std::string&) { return std::string(); },
       ""},
      // A huge source of zeros is a damaged one, nothing but empty chunks, so its format query
      // takes long.
      {"format query",
       {"/nologo", "zero.wav\nb.wav"},
       "zero.wav\r\n",
       [](KorvenProcess& p) { p.Signal(SIGTERM); },
       [](const std::string& out) { return out.substr(out.rfind('/') + 1); },
       "zero.wav\r\n"},
      // Many lines that each walk a tree of folders keep the expansion busy; the banner is
      // written just before it starts.
      {"expansion",
       {ManyWalks() + "t/b.wav"},
       "\r\n\r\n",
       [](KorvenProcess& p) { p.Signal(SIGINT); },
       AfterBanner,
       ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScopedTempDir dir;
    dir.Write("a.wav", LongWav());
    dir.Write("b.wav", WavBytes({.frames = 4410}));
    dir.Write("zero.wav", "");
    fs::resize_file(dir.File("zero.wav"), 64ull << 30);  // sparse: no room taken
    for (int i = 0; i < 40; ++i) fs::create_directories(dir.File("t/" + std::to_string(i) + "/x"));
    dir.Write("t/b.wav", WavBytes({.frames = 4410}));
    KorvenProcess process(row.args, KorvenProcess::Mode::kPipes, dir.path());
    ASSERT_TRUE(process.WaitForOutput(row.waitFor));
    row.stop(process);
    KorvenResult result = process.Finish();
    EXPECT_EQ(result.exitCode, 254);
    EXPECT_EQ(row.shown(result.out), row.expected);
    EXPECT_EQ(result.err, "");
    for (const char* name : {"a.mp3", "b.mp3", "t/b.mp3"}) EXPECT_FALSE(fs::exists(dir.File(name)));
  }
#endif
}

TEST(RunBatch, CtrlZRestoresTheTerminalAndKeyModeReturns) {
  SKIP_ON_WINDOWS(kPseudoTerminal);
#if !defined(_WIN32)
  ScopedTempDir dir;
  std::string a = dir.Write("a.wav", LongWav());
  KorvenProcess process({"/nologo", "a.wav"}, KorvenProcess::Mode::kJob, dir.path());
  ASSERT_TRUE(process.WaitForOutput("%\r"));
  EXPECT_FALSE(process.LineMode());
  process.Write("\x1a");  // Ctrl+Z
  ASSERT_TRUE(process.WaitStopped());
  EXPECT_TRUE(process.LineMode());
  process.SignalForeground(SIGCONT);  // fg
  for (int i = 0; i < 200 && process.LineMode(); ++i) usleep(10000);
  EXPECT_FALSE(process.LineMode());
  // Escape works at once again, without Enter.
  process.Write("\x1b");
  FinishStoppedTerminalRun(process, a, dir);
#endif
}

// korven ... | less: the terminal's keys belong to the reader of the pipe, so the terminal keeps
// its own mode; a signal still stops the batch.
TEST(RunBatch, OutputIntoAPipeLeavesTheTerminalToItsReader) {
  SKIP_ON_WINDOWS(kPseudoTerminal);
#if !defined(_WIN32)
  ScopedTempDir dir;
  std::string a = dir.Write("a.wav", LongWav());
  KorvenProcess process({"/nologo", "a.wav"}, KorvenProcess::Mode::kTerminalIntoPipe,
                        dir.path());
  ASSERT_TRUE(process.WaitForOutput("%\r"));
  for (int i = 0; i < 20; ++i) {
    EXPECT_TRUE(process.LineMode());
    usleep(10000);
  }
  process.Signal(SIGINT);
  FinishStoppedTerminalRun(process, a, dir);
#endif
}

TEST(RunBatch, SizeLineOfASourceDeletedDuringItsEncode) {
  // The source can no longer be measured afterwards; its size from the start of the encode
  // counts.
  ScopedTempDir dir;
  std::string a = dir.Write("a.wav", WavBytes({.frames = 44100 * 20}));
  const double size = static_cast<double>(fs::file_size(a));
  KorvenProcess process({"/nologo", "a.wav"}, KorvenProcess::Mode::kPipes, dir.path());
  ASSERT_TRUE(process.WaitForOutput("%\r"));
  fs::remove(a);
  KorvenResult result = process.Finish();
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(NormalizeBatchOutput(result.out),
            a + "\r\n\r    \rMP3 encode successful.  T\r\n" + SizeLine(size, dir.File("a.mp3")));
}

TEST(RunBatch, TerminalAnswersTheQuestionAndEscapeStops) {
  SKIP_ON_WINDOWS(kPseudoTerminal);
#if !defined(_WIN32)
  ScopedTempDir dir;
  std::string a = dir.Write("a.wav", LongWav());
  KorvenProcess process({"/nologo", "a.wav;b.wav"}, KorvenProcess::Mode::kTerminal, dir.path());
  ASSERT_TRUE(process.WaitForOutput("(Y/N)?"));
  process.Write("y");
  ASSERT_TRUE(process.WaitForOutput("%\r"));
  process.Write("\x1b");
  KorvenResult result = process.Finish();
  EXPECT_EQ(result.exitCode, 254);
  EXPECT_EQ(NormalizeBatchOutput(result.out), "The file \"" + dir.File("b.wav") +
                                       "\" does not exist.\r\n\r\nDo you wish to proceed anyway "
                                       "(Y/N)?\r\n\r\n" +
                                       a + "\r\nFailed, code 1: Aborted by the user\r\n");
  EXPECT_FALSE(fs::exists(dir.File("a.mp3")));
#endif
}

TEST(RunBatch, TerminalAnswerOtherThanYDeclines) {
  SKIP_ON_WINDOWS(kPseudoTerminal);
#if !defined(_WIN32)
  for (const char* key : {"n", "\x1b", "\r"}) {
    ScopedTempDir dir;
    dir.Write("a.wav", WavBytes({.frames = 4410}));
    KorvenProcess process({"/nologo", "a.wav;b.wav"}, KorvenProcess::Mode::kTerminal, dir.path());
    ASSERT_TRUE(process.WaitForOutput("(Y/N)?"));
    process.Write(key);
    KorvenResult result = process.Finish();
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_FALSE(fs::exists(dir.File("a.mp3")));
  }
#endif
}

// a.flac and a.wav of one folder would both become a.mp3, the later replacing the earlier: the
// problem line names both, the question follows, and yes converts the first only; the same
// with a target that both would be written to.
TEST(RunBatch, TwoSourcesOfOneMp3AreAProblem) {
  ScopedTempDir dir;
  std::string flac =
      dir.Write("a.flac", FlacBytes({.frames = 22050, .comments = {{"TITLE", "Tagged"}}}));
  std::string wav = dir.Write("a.wav", WavBytes({.frames = 22050}));
  const std::string line = "The files \"" + flac + "\" and \"" + wav +
                           "\" would both be written to \"" + dir.File("a.mp3") +
                           "\"; only the first is converted.\r\n";
  const std::string question = "\r\nDo you wish to proceed anyway (Y/N)?";
  KorvenResult no = RunKorven({"/nologo", "a.*"}, "n", dir.path());
  EXPECT_EQ(no.exitCode, 0);
  EXPECT_EQ(no.out, line + question);
  EXPECT_EQ(ScopedTempDir::Names(dir.path()), (std::vector<std::string>{"a.flac", "a.wav"}));

  KorvenResult yes = RunKorven({"/nologo", "a.*"}, "y", dir.path());
  EXPECT_EQ(yes.exitCode, 0);
  EXPECT_EQ(yes.out.substr(0, line.size() + question.size() + 4), line + question + "\r\n\r\n");
  EXPECT_EQ(yes.out.find(wav + "\r\n"), std::string::npos) << yes.out;
  EXPECT_EQ(ReadBasicTags(dir.File("a.mp3")).title, "Tagged");

  // With a target as well: the one MP3 is the first source's.
  fs::remove(dir.File("a.mp3"));
  KorvenResult given = RunKorven({"/nologo", "a.*", "x.mp3"}, "y", dir.path());
  EXPECT_EQ(given.exitCode, 0);
  EXPECT_EQ(given.out.substr(0, given.out.find("(Y/N)")),
            "The files \"" + flac + "\" and \"" + wav + "\" would both be written to \"" +
                dir.File("x.mp3") + "\"; only the first is converted.\r\n\r\nDo you wish to proceed anyway ");
  EXPECT_EQ(ReadBasicTags(dir.File("x.mp3")).title, "Tagged");
  EXPECT_EQ(ScopedTempDir::Names(dir.path()),
            (std::vector<std::string>{"a.flac", "a.wav", "x.mp3"}));
}

}  // namespace
