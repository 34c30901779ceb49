// korven-analyze, run as a program.
#include <gtest/gtest.h>

#include <sys/stat.h>
#if !defined(_WIN32)
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#define JSON_NOEXCEPTION
#include <nlohmann/json.hpp>

#include "analysis/audit.h"
#include "analyze/analyze_run.h"
#include "tests/analysis_test_support.h"
#include "tests/audit_fixtures.h"
#include "tests/korven_process.h"
#include "tests/system_helpers.h"

using namespace analysis_test;

namespace {

// The run in this process, its output and errors kept.
class TextSink : public AnalyzeSink {
 public:
  // RunAnalyze hands over one result after the other in walk order, so appending gives the text a
  // console would show.
  void out(const std::string& bytes) override { out_ += bytes; }
  void err(const std::string& bytes) override { err_ += bytes; }
  std::string out_, err_;
};

TEST(AnalyzeOptions, ReadsModesJobsAndPaths) {
  const struct {
    std::vector<std::string> args;
    AnalyzeCommand command;
    AnalyzeMode mode;
    int jobs;
    std::vector<std::string> paths;
  } cases[] = {
      {{"a.mp3", "lib"}, AnalyzeCommand::kRun, AnalyzeMode::kReport, 1, {"a.mp3", "lib"}},
      {{"--check", "-j3", "a.mp3"}, AnalyzeCommand::kRun, AnalyzeMode::kCheck, 3, {"a.mp3"}},
      {{"--json", "--json", "-", "--", "--check"}, AnalyzeCommand::kRun, AnalyzeMode::kJson, 1,
       {"-", "--check"}},
      {{"a.mp3", "--help"}, AnalyzeCommand::kHelp, AnalyzeMode::kReport, 1, {}},
      {{"--", "--help"}, AnalyzeCommand::kRun, AnalyzeMode::kReport, 1, {"--help"}},
      {{}, AnalyzeCommand::kUsageError, AnalyzeMode::kReport, 1, {}},
      {{"--check"}, AnalyzeCommand::kUsageError, AnalyzeMode::kCheck, 1, {}},
      {{"--bogus", "a.mp3"}, AnalyzeCommand::kUsageError, AnalyzeMode::kReport, 1, {}},
      {{"--check", "--json", "a.mp3"}, AnalyzeCommand::kUsageError, AnalyzeMode::kCheck, 1, {}},
      {{"-j0", "a.mp3"}, AnalyzeCommand::kUsageError, AnalyzeMode::kReport, 1, {}},
      {{"-j65", "a.mp3"}, AnalyzeCommand::kUsageError, AnalyzeMode::kReport, 1, {}},
      {{"-j2x", "a.mp3"}, AnalyzeCommand::kUsageError, AnalyzeMode::kReport, 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    AnalyzeOptions options;
    ASSERT_EQ(ParseAnalyzeOptions(c.args, options), c.command);
    // A refused command line may leave options half filled, so the fields are compared for kRun
    // alone.
    if (c.command != AnalyzeCommand::kRun) continue;
    EXPECT_EQ(options.mode, c.mode);
    EXPECT_EQ(options.jobs, c.jobs);
    EXPECT_EQ(options.paths, c.paths);
  }
  AnalyzeOptions all;
  ASSERT_EQ(ParseAnalyzeOptions({"-j", "a.mp3"}, all), AnalyzeCommand::kRun);
  // A bare -j takes its count from the machine's processors, so no exact number can be expected.
  EXPECT_GE(all.jobs, 1);
}

KorvenResult RunProgram(const std::vector<std::string>& args, const std::filesystem::path& cwd) {
  // The program starts in cwd, so relative arguments reach it as typed and come back the same way
  // in its output.
  KorvenProcess process(args, KorvenProcess::Mode::kPipes, cwd,
                        std::string(KORVEN_BIN_DIR) + "/korven-analyze");
  process.CloseInput();
  return process.Finish();
}

TEST(KorvenAnalyze, PrintsTheTargetReportOfEachFileInOrder) {
  ScopedTempDir dir;
  const std::string a = EncodeMp3({});
  // Four bytes of junk before the first frame do not change the exit code: report mode does not
  // judge a file, it tells whether it could be read.
  const std::string b = "JUNK" + EncodeMp3({.sampleRate = 22050, .kbps = 64});
  dir.Write("a.mp3", a);
  dir.Write("b b.mp3", b);
  const std::string heading = "\r\nTARGET DETAILS\r\n";
  // Built with the Report helper, so what is tested here is the heading, the file name and the
  // order rather than the report's own wording.
  const std::string both =
      heading + Report(a, nullptr, u"a.mp3") + heading + Report(b, nullptr, u"b b.mp3");

  KorvenResult result = RunProgram({"a.mp3", "b b.mp3"}, dir.path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, both);
  EXPECT_EQ(result.err, "");

  // A missing file is named in its report; the exit code tells that a file could not be read.
  result = RunProgram({"a.mp3", "gone.mp3", "b b.mp3"}, dir.path());
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, heading + Report(a, nullptr, u"a.mp3") + heading +
                            "                  File: gone.mp3\r\nError - file does not exist.\r\n" +
                            heading + Report(b, nullptr, u"b b.mp3"));
  // AnalyseFile leaves standard error empty for kNotFound, as the report already says it; other
  // read failures get a line there, as the FIFO below shows.
  EXPECT_EQ(result.err, "");
}

TEST(KorvenAnalyze, UnreadableFilesAndUsage) {
  SKIP_ON_WINDOWS(kFifos);
#if !defined(_WIN32)
  ScopedTempDir dir;
  // Opening a FIFO for reading normally waits for a writer, and none comes here: the program must
  // turn the file down by its type instead of hanging.
  ASSERT_EQ(mkfifo(dir.File("fifo.mp3").c_str(), 0600), 0);
  KorvenResult result = RunProgram({"fifo.mp3"}, dir.path());
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out,
            "\r\nTARGET DETAILS\r\n                  File: fifo.mp3\r\n"
            "                  Size: 0 bytes\r\n");
  EXPECT_EQ(result.err, "korven-analyze: fifo.mp3: Not a regular file.\n");

  // The command line is refused before a file is opened, so a.mp3 need not exist. The usage text
  // goes to standard error here and to standard output for --help.
  result = RunProgram({"--bogus", "a.mp3"}, dir.path());
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, kAnalyzeUsage);
  result = RunProgram({"--help"}, dir.path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, kAnalyzeUsage);
#endif
}

// Folders walked in sorted order, --check, --json, -j2 and the exit codes of an audit.
TEST(KorvenAnalyze, AuditsFoldersWithExitCodes) {
  SKIP_ON_WINDOWS(kNarrowPaths);
  ScopedTempDir dir;
  const std::string clean = EncodeMp3({});
  const std::vector<Mp3Frame> frames = FramesOf(clean);
  // Cut exactly between two frames: no partial frame is left, and what is wrong is the totals in
  // the Xing header and the LAME tag.
  const std::string truncated = clean.substr(0, frames.back().offset);
  // The byte FF occurs in no valid UTF-8 text, so this name cannot stand as it is in a JSON
  // string.
  const std::string odd = "z\xFF.mp3";
  // In the expected order Sub stands between b.mp3 and the z name: folders are sorted in among the
  // files and letter case is passed over, as bytewise S would come before b.
  std::filesystem::create_directories(dir.path() / "lib" / "Sub");
  dir.Write("lib/b.mp3", clean);
  dir.Write("lib/Sub/A.MP3", truncated);
  // Must be skipped for its ending, while A.MP3 above is found in spite of its capitals. That
  // leaves four files in the count.
  dir.Write("lib/c.txt", clean);
  dir.Write("lib/" + odd, clean);
  dir.Write("x.mp3", clean);
  const std::string count = "4 files: 3 clean, 1 with problems, 0 unreadable\n";

  KorvenResult result = RunProgram({"--check", "lib", "x.mp3"}, dir.path());
  EXPECT_EQ(result.exitCode, 3);
  const std::string a = "lib/Sub/A.MP3: ";
  // The offsets are those of the wrong fields: the header starts at 36, its frame and byte totals
  // at 36 + 8 = 44 and 36 + 12 = 48, and the music size lies at 156 + 28 = 184. The frame total
  // leaves out the Info frame, hence size - 1 as stated and size - 2 after the cut.
  EXPECT_EQ(result.out, a + "44: the Xing header states " + std::to_string(frames.size() - 1) +
                            " frames; " + std::to_string(frames.size() - 2) + " were found\n" + a +
                            "48: the Xing header states " + std::to_string(clean.size()) +
                            " bytes; " + std::to_string(truncated.size()) + " were found\n" + a +
                            "184: the LAME tag states " + std::to_string(clean.size()) +
                            " bytes of music; the audio ends after " +
                            std::to_string(truncated.size()) + "\n" + count);
  EXPECT_EQ(result.err, "");
  // Neither the slash after lib nor a second worker may change a byte of the output.
  EXPECT_EQ(RunProgram({"-j2", "--check", "lib/", "x.mp3"}, dir.path()).out, result.out);

  result = RunProgram({"--check", "x.mp3", "lib/b.mp3"}, dir.path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "2 files: 2 clean, 0 with problems, 0 unreadable\n");
  result = RunProgram({"--check", "x.mp3", "gone.mp3", "lib/Sub"}, dir.path());
  // lib/Sub holds a file with problems, yet the unreadable one decides: RunAnalyze looks at that
  // count first.
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out.substr(0, result.out.find('\n') + 1),
            "gone.mp3: -: cannot be read: The file was not found.\n");

  // JSON Lines in walk order, one object per file, the odd name's bytes given back exactly.
  result = RunProgram({"--json", "-j2", "lib", "x.mp3", "gone.mp3"}, dir.path());
  EXPECT_EQ(result.exitCode, 1);
  std::vector<std::string> paths;
  std::istringstream lines(result.out);
  for (std::string line; std::getline(lines, line);) {
    const nlohmann::json record = nlohmann::json::parse(line, nullptr, false);
    ASSERT_FALSE(record.is_discarded()) << line;
    const std::string path = record.contains("path_escaped")
                                 ? UnescapedPath(record["path_escaped"].get<std::string>())
                                 : record["path"].get<std::string>();
    paths.push_back(path + " " + record["verdict"].get<std::string>());
  }
  EXPECT_EQ(paths, (std::vector<std::string>{"lib/b.mp3 clean", "lib/Sub/A.MP3 problems",
                                             "lib/" + odd + " clean", "x.mp3 clean",
                                             "gone.mp3 unreadable"}));

  // The run in this process gives what the program prints.
  TextSink sink;
  // Both runs get the same full path, since this process does not work in dir and the path shows
  // in the records.
  const AnalyzeOptions options{.mode = AnalyzeMode::kCheck, .jobs = 2, .paths = {dir.File("lib")}};
  EXPECT_EQ(RunAnalyze(options, sink), kAnalyzeExitProblem);
  EXPECT_EQ(sink.out_, RunProgram({"--check", dir.File("lib")}, dir.path()).out);
  EXPECT_EQ(sink.err_, "");

  // The report, side by side or not, is the same text in the same order.
  result = RunProgram({"lib"}, dir.path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out.find("File: lib/b.mp3"), result.out.find("File: "));
  EXPECT_EQ(RunProgram({"-j2", "lib"}, dir.path()).out, result.out);
}

// Each fixture through the real program: its verdict and problem kinds in the JSON record,
// one --check record for each problem, and the exit code of the audit.
TEST(KorvenAnalyze, AuditsEachFaultKindAndValidLayout) {
  ScopedTempDir dir;
  std::filesystem::create_directories(dir.path() / "lib");
  for (const audit_test::AuditFixture& fixture : audit_test::AuditFixtures()) {
    dir.Write("lib/" + fixture.name + ".mp3", fixture.bytes);
  }
  KorvenResult json = RunProgram({"--json", "lib"}, dir.path());
  // Code 3 also says that each fixture could be read, as an unreadable file would give 1.
  EXPECT_EQ(json.exitCode, kAnalyzeExitProblem);
  KorvenResult check = RunProgram({"--check", "lib"}, dir.path());
  EXPECT_EQ(check.exitCode, kAnalyzeExitProblem);
  std::map<std::string, nlohmann::json> records;
  std::istringstream lines(json.out);
  for (std::string line; std::getline(lines, line);) {
    const nlohmann::json record = nlohmann::json::parse(line, nullptr, false);
    ASSERT_FALSE(record.is_discarded()) << line;
    // Keyed with forward slashes so that the lookup below works whatever separator the platform
    // prints.
    records[PortableSlashes(record["path"].get<std::string>())] = record;
  }
  size_t problems = 0;
  for (const audit_test::AuditFixture& fixture : audit_test::AuditFixtures()) {
    SCOPED_TRACE(fixture.name);
    const std::string path = "lib/" + fixture.name + ".mp3";
    // operator[] adds a null entry for a path without a record; the ASSERT below catches it.
    const nlohmann::json& record = records[path];
    ASSERT_TRUE(record.is_object()) << path;
    EXPECT_EQ(record["verdict"], fixture.verdict);
    std::vector<std::string> kinds;
    for (const nlohmann::json& problem : record["problems"]) {
      kinds.push_back(problem["kind"].get<std::string>());
      // The --check record of the problem: path, offset, text.
      const std::string expected = NativeSlashes(path) + ": " +
                                   std::to_string(problem["offset"].get<int64_t>()) +
                                   ": " + problem["text"].get<std::string>() + "\n";
      EXPECT_NE(check.out.find(expected), std::string::npos) << expected;
    }
    EXPECT_EQ(kinds, fixture.kinds);
    problems += kinds.size();
  }
  // One line for each problem and one for the count: with every expected record looked up above,
  // this rules out extra ones.
  EXPECT_EQ(static_cast<size_t>(std::count(check.out.begin(), check.out.end(), '\n')), problems + 1);
  // A note does not touch the verdict: the same file is clean in the --check run below.
  EXPECT_EQ(records["lib/mp3gain.mp3"]["notes"][0]["kind"], "changed_by_mp3gain");
  EXPECT_EQ(records["lib/lavc_tag.mp3"]["lame"]["encoder"], "Lavc58.91");

  // A clean file alone: nothing but the count line, exit code 0.
  check = RunProgram({"--check", "lib/mp3gain.mp3", "lib/free_format.mp3"}, dir.path());
  EXPECT_EQ(check.exitCode, 0);
  EXPECT_EQ(check.out, "2 files: 2 clean, 0 with problems, 0 unreadable\n");
}

// A folder that cannot be read is an unreadable entry with its reason, and the walk goes on.
TEST(KorvenAnalyze, AFolderThatCannotBeReadIsNamed) {
  SKIP_ON_WINDOWS("a shell with setpriv");
#if !defined(_WIN32)
  ScopedTempDir dir;
  std::filesystem::create_directories(dir.path() / "lib" / "closed");
  dir.Write("lib/closed/1.mp3", EncodeMp3({}));
  dir.Write("lib/z.mp3", EncodeMp3({}));
  std::filesystem::permissions(dir.path() / "lib" / "closed", std::filesystem::perms::none);
  // Permission bits do not hold root back, so the program is not started through RunProgram here.
  const KorvenResult result = RunMeetingPermissions(
      {std::string(KORVEN_BIN_DIR) + "/korven-analyze", "--check", "lib"}, dir.path());
  // Restored before the checks, so that the folder can be opened and deleted again however they
  // turn out.
  std::filesystem::permissions(dir.path() / "lib" / "closed", std::filesystem::perms::owner_all);
  EXPECT_EQ(result.exitCode, kAnalyzeExitUnreadable);
  // The closed folder counts as one entry; the file inside was never seen and is not counted.
  EXPECT_EQ(result.out, "lib/closed: -: cannot be read: Permission denied\n"
                        "2 files: 1 clean, 0 with problems, 1 unreadable\n");
#endif
}

// -0 ends every record with NUL; a name with a line break is escaped in the record.
TEST(KorvenAnalyze, RecordsForScripts) {
  SKIP_ON_WINDOWS(kNarrowPaths);
  ScopedTempDir dir;
  const std::string mp3 = EncodeMp3({});
  // Two ID3v1 tags at the end: the first of them, right behind the audio, is the one reported, at
  // offset mp3.size().
  dir.Write("a\nb.mp3", mp3 + Id3v1Tag({}) + Id3v1Tag({}));
  KorvenResult result = RunProgram({"--check", "-0", "a\nb.mp3", "gone.mp3"}, dir.path());
  EXPECT_EQ(result.exitCode, kAnalyzeExitUnreadable);
  EXPECT_EQ(result.out, "a%0Ab.mp3: " + std::to_string(mp3.size()) + ": duplicate ID3v1 tag" +
                            std::string(1, '\0') +
                            "gone.mp3: -: cannot be read: The file was not found." +
                            std::string(1, '\0') +
                            "2 files: 0 clean, 1 with problems, 1 unreadable" + std::string(1, '\0'));
  // x.mp3 does not exist, so exit code 2 instead of 1 shows that the combination was refused
  // before the run.
  EXPECT_EQ(RunProgram({"--json", "-0", "x.mp3"}, dir.path()).exitCode, kAnalyzeExitUsage);
  EXPECT_EQ(RunProgram({"--check", "--dry", "x.mp3"}, dir.path()).exitCode, kAnalyzeExitUsage);
}

// --fix: each repairable fixture becomes clean and decodes to the frames it had before the
// damage (without a truncated last frame); nothing else is touched, and a second run finds
// nothing to do. --dry changes nothing.
TEST(KorvenAnalyze, FixRepairsTheLayoutAndNeverTheAudio) {
  ScopedTempDir dir;
  std::filesystem::create_directories(dir.path() / "lib");
  for (const audit_test::AuditFixture& fixture : audit_test::AuditFixtures()) {
    dir.Write("lib/" + fixture.name + ".mp3", fixture.bytes);
  }
  // Runs before the real repair, while the faults are still there; its output is compared further
  // down.
  const std::string dry = RunProgram({"--fix", "--dry", "lib"}, dir.path()).out;
  for (const audit_test::AuditFixture& fixture : audit_test::AuditFixtures()) {
    EXPECT_EQ(ScopedTempDir::Read(dir.File("lib/" + fixture.name + ".mp3")), fixture.bytes);
  }
  KorvenResult fix = RunProgram({"--fix", "lib"}, dir.path());
  // A failed repair would give 1, so 3 also tells that each fixture was repaired, refused or had
  // nothing to do.
  EXPECT_EQ(fix.exitCode, kAnalyzeExitProblem);  // some cannot be repaired
  for (const audit_test::AuditFixture& fixture : audit_test::AuditFixtures()) {
    SCOPED_TRACE(fixture.name);
    const std::string path = "lib/" + fixture.name + ".mp3";
    const std::string said = NativeSlashes(path);
    const std::string now = ScopedTempDir::Read(dir.File(path));
    // An empty repairedAudio marks a fixture that must keep its bytes, either clean or not
    // repairable.
    if (fixture.repairedAudio.empty()) {
      EXPECT_EQ(now, fixture.bytes);
      const std::string line = fixture.verdict == "clean" ? ": nothing to do\n" : ": not repaired: ";
      EXPECT_NE(fix.out.find(said + line), std::string::npos) << fix.out;
      continue;
    }
    EXPECT_NE(fix.out.find(said + ": repaired: "), std::string::npos) << fix.out;
    EXPECT_NE(dry.find(said + ": would repair: "), std::string::npos) << dry;
    EXPECT_EQ(RunProgram({"--check", path}, dir.path()).exitCode, 0);
    // Written outside lib, so that the folder count and the second --fix below do not meet it.
    dir.Write("expected.mp3", fixture.repairedAudio);
    // Decoded frames are compared instead of bytes, because a repair may rewrite the Xing counts
    // and LAME CRCs.
    const std::vector<std::string> expected = audit_test::DecodedFrames(dir.File("expected.mp3"));
    // Two files that both decode to nothing would compare equal.
    EXPECT_FALSE(expected.empty());
    EXPECT_TRUE(audit_test::DecodedFrames(dir.File(path)) == expected);
  }
  // Nothing is left behind beside the files, and a second run changes nothing.
  size_t entries = 0;
  // A leftover would show as a name with a leading dot or as a surplus .mp3 file in the count.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "lib")) {
    entries += entry.path().extension() == ".mp3";
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
  }
  EXPECT_EQ(entries, audit_test::AuditFixtures().size());
  const KorvenResult again = RunProgram({"--fix", "lib"}, dir.path());
  // The text ": not repaired: " does not contain the one searched for, so fixtures refused again
  // do not disturb this check.
  EXPECT_EQ(again.out.find(": repaired: "), std::string::npos) << again.out;
}

}  // namespace
