// The audit's walk on files with one fault each and on valid layouts: each fault found once,
// as its kind, and nothing on a valid file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/audit.h"
#include "analysis/file_window.h"
#include "files/path_text.h"
#include "tests/analysis_test_support.h"
#include "tests/audit_fixtures.h"
#include "tests/temp_dir.h"

using namespace analysis_test;

namespace {

bool Audit(Mp3Audit& audit, const std::string& bytes) {
  FileWindow window(256);  // a small window: the walk refills it often
  window.openMemory(bytes.data(), static_cast<int64_t>(bytes.size()));
  return audit.auditWindow(window);
}

std::vector<std::string> ProblemKinds(const Mp3Audit& audit) {
  std::vector<std::string> kinds;
  for (const AuditResult& r : audit.results) {
    if (r.failed && AuditKindRole(r.kind) != AuditRole::kNote) kinds.push_back(AuditKindName(r.kind));
  }
  return kinds;
}

TEST(Mp3Audit, FindsEachFaultOnceAndNothingOnValidLayouts) {
  for (const audit_test::AuditFixture& fixture : audit_test::AuditFixtures()) {
    SCOPED_TRACE(fixture.name);
    Mp3Audit audit;
    ASSERT_TRUE(Audit(audit, fixture.bytes));
    EXPECT_EQ(ProblemKinds(audit), fixture.kinds);
    EXPECT_STREQ(AuditVerdictName(audit.verdict()), fixture.verdict.c_str());
  }
}

// What the results say, for the faults whose figures the fixture fixes.
TEST(Mp3Audit, ResultsNameTheirFigures) {
  const std::string mp3 = EncodeMp3({.infoFrame = false, .seconds = 1});
  const std::vector<Mp3Frame> frames = FramesOf(mp3);
  const std::string at48 = EncodeMp3({.sampleRate = 48000, .infoFrame = false});
  const std::string junk = std::string("\xFF\xFB\x90\x64", 4) + std::string(300, 'j');
  const struct {
    const char* name;
    std::string bytes;
    int64_t offset;
    std::string text;
  } cases[] = {
      {"a cut in the last frame", mp3.substr(0, mp3.size() - 50),
       static_cast<int64_t>(frames.back().offset),
       "the last frame is truncated: 50 of its " + Text(frames.back().length) + " bytes are missing"},
      {"junk with a false sync before the first frame", junk + mp3, 0,
       "304 bytes of junk before the first frame at 304"},
      {"one change of the sample rate", mp3 + at48, static_cast<int64_t>(mp3.size()),
       "sample rate change (44100 \xE2\x86\x92 48000 Hz)"},
      {"a WAV file", WavBytes({.frames = 100}), 0, "not MPEG audio: RIFF/WAVE file"},
      {"nothing but an ID3v2 tag", Id3v2Tag(3, 0, 40), 50, "no audio frame"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Mp3Audit audit;
    ASSERT_TRUE(Audit(audit, c.bytes));
    ASSERT_EQ(audit.results.size(), 1u);
    EXPECT_EQ(audit.results[0].offset, c.offset);
    EXPECT_EQ(audit.results[0].text, c.text);
  }
}

// The checks of the engine's Info frame and LAME tag, passed: found values equal the stated.
TEST(Mp3Audit, ChecksTheHeadersOfACleanFile) {
  const std::string mp3 = EncodeMp3({.seconds = 1});
  const std::vector<Mp3Frame> frames = FramesOf(mp3);
  Mp3Audit audit;
  ASSERT_TRUE(Audit(audit, mp3));
  std::vector<std::string> checks;
  for (const AuditResult& r : audit.results) {
    checks.push_back(std::string(AuditKindName(r.kind)) + (r.failed ? " failed" : " passed"));
  }
  EXPECT_EQ(checks, (std::vector<std::string>{"xing_frames passed", "xing_bytes passed",
                                              "lame_tag_crc passed", "music_crc passed"}));
  EXPECT_EQ(audit.audioFrames, static_cast<int64_t>(frames.size()) - 1);
  EXPECT_EQ(audit.results[3].stated,
            audit_test::ReferenceLameCrc(mp3.substr(frames[1].offset)));
}

// Past kMaxListedProblems the problems are counted, and --check sums them up in one line.
TEST(Mp3Audit, ALongListOfProblemsIsCutWithACount) {
  // MPEG 1 Layer III frames at 128 kbps without audio: 44100 Hz (417 bytes), 48000 Hz (384).
  const auto frame = [](bool at48) {
    std::string bytes(at48 ? 384 : 417, '\0');
    bytes[0] = '\xFF';
    bytes[1] = '\xFB';
    bytes[2] = at48 ? '\x94' : '\x90';
    return bytes;
  };
  std::string stream = frame(false) + frame(false) + frame(false);
  const int64_t changes = Mp3Audit::kMaxListedProblems + 25;
  for (int64_t i = 0; i < changes; ++i) stream += frame(i % 2 == 0);
  Mp3Audit audit;
  ASSERT_TRUE(Audit(audit, stream));
  EXPECT_EQ(audit.results.size(), static_cast<size_t>(Mp3Audit::kMaxListedProblems));
  EXPECT_EQ(audit.unlistedProblems, 25);
  const std::string records = CheckRecords("t.mp3", audit, '\n');
  EXPECT_EQ(records.substr(records.rfind("t.mp3: ")), "t.mp3: -: 25 more problems, not listed\n");
}

// Everything an audit found, as text, for comparing two audits of one file.
std::string Findings(const Mp3Audit& audit) {
  std::string text = "frames " + Text(audit.audioFrames) + ", bytes " + Text(audit.streamBytes) +
                     ", frames' music CRC " + Text(audit.framesMusicCrc()) + "\n";
  for (const AuditResult& r : audit.results) {
    text += std::string(AuditKindName(r.kind)) + " " + Text(r.offset) + " " + Text(r.stated) + " " +
            Text(r.found) + (r.failed ? " failed: " : " held: ") + r.text + "\n";
  }
  for (const FileBlock& block : audit.frames) text += Text(block.offset) + "+" + Text(block.size) + " ";
  return text;
}

// With threads beside the walk for the music CRC (here in pieces of a few hundred bytes, so
// that the walk crosses many), every file gets the findings of the walk alone: the faults and
// valid layouts, junk among the frames (whose frames' CRC the walk then works out itself), a
// flipped byte of music, a stream cut short and an encoder's longer file.
TEST(Mp3Audit, TheMusicCrcBesideTheWalkFindsWhatTheWalkFinds) {
  ScopedTempDir dir;
  std::vector<audit_test::AuditFixture> files = audit_test::AuditFixtures();
  const std::string longer = EncodeMp3({.kbps = 320, .seconds = 4});
  files.push_back({"longer", longer, {}, "", ""});
  files.push_back({"longer_cut", longer.substr(0, longer.size() * 2 / 3), {}, "", ""});
  for (const audit_test::AuditFixture& fixture : files) {
    SCOPED_TRACE(fixture.name);
    const String path = PathFromUtf8(dir.Write(fixture.name + ".mp3", fixture.bytes).c_str());
    FileWindow alone(256);
    ASSERT_EQ(alone.open(path), 0);
    Mp3Audit walk;
    ASSERT_TRUE(walk.auditWindow(alone));
    for (const int64_t piece : {333, 4096}) {
      FileWindow beside(256);
      ASSERT_EQ(beside.open(path), 0);
      Mp3Audit audit;
      audit.crcThreads = 3;
      audit.crcAheadBytes = 1;
      audit.crcPieceBytes = piece;
      ASSERT_TRUE(audit.auditWindow(beside));
      EXPECT_EQ(Findings(audit), Findings(walk));
    }
  }
}

}  // namespace
