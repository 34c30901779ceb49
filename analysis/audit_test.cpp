// The mends of the analysis (impossible tag sizes, files without valid frames, long problem
// lists, files that change or are not regular files, files past 2 GiB), the integrity checks
// and the JSON record.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>

#define JSON_NOEXCEPTION
#include <nlohmann/json.hpp>

#include "analysis/audit.h"
#include "analysis/file_window.h"
#include "tests/analysis_test_support.h"
#include "tests/system_helpers.h"

using namespace analysis_test;

namespace {

using Json = nlohmann::json;

// The problem lines of a report, after its "PROBLEMS DETECTED" heading.
std::vector<std::string> ProblemLines(const std::string& report) {
  const std::vector<std::string> lines = Lines(report);
  auto heading = std::find(lines.begin(), lines.end(), "PROBLEMS DETECTED");
  // A report without the heading gives an empty list, the same as one with no lines after it.
  return heading == lines.end() ? std::vector<std::string>{}
                                : std::vector<std::string>(heading + 1, lines.end());
}

bool HasLine(const std::string& report, const std::string& start) {
  for (const std::string& line : Lines(report)) {
    // rfind with position 0 can match at the start of the line alone. The labels are padded on the
    // left, so the spaces in an expected start count too.
    if (line.rfind(start, 0) == 0) return true;
  }
  return false;
}

// A frame of MPEG 2.5 Layer 3 at 8 kbps and 8000 Hz, mono: 72 bytes, zeros after the header.
std::string SmallFrame() {
  std::string frame(72, '\0');
  // After the sync bits, E3 holds version 2.5, Layer III and no CRC; 18 holds bit-rate index 1 (8
  // kbps), the 8000 Hz index and no padding; C0 is mono. The length follows as 72 * 8000 / 8000 =
  // 72 bytes.
  frame[0] = '\xFF';
  frame[1] = '\xE3';
  frame[2] = '\x18';
  frame[3] = '\xC0';
  return frame;
}

TEST(AnalysisMends, ImpossibleTagsAndFilesWithoutValidFrames) {
  const std::string mp3 = EncodeMp3({});
  const int64_t m = static_cast<int64_t>(mp3.size());
  // The cases expect frames + 1: these audio frames and the one bad frame that the bytes of the
  // impossible tag make.
  const int32_t frames = static_cast<int32_t>(FramesOf(mp3).size()) - 1;  // without the Info frame
  const std::string id3v1 = Id3v1Tag({.title = "T"});
  std::string farMusicMatch = MusicMatchTag("3.00", 0, false);
  // Overwrites one offset in the footer, 56 bytes before the tag's end, with a value far beyond
  // the size of these files. The rest of the tag stays intact, so its footer is still recognised.
  farMusicMatch.replace(farMusicMatch.size() - 56, 4, Le32(100000000));
  const int64_t mmEnd = m + static_cast<int64_t>(farMusicMatch.size());
  // The misspelt start marker is what makes the tag corrupt; its size and end marker are right.
  // The text has 11 + 20 = 31 bytes, and with 6 digits and the 9 bytes of LYRICS200 the tag ends
  // at m + 46, the offset the message must give.
  const std::string corruptLyrics = "LYRICSBEGXN" + std::string(20, 'x');
  char size[8];
  snprintf(size, sizeof size, "%06zu", corruptLyrics.size());
  const std::string corruptLyrics3v2 = corruptLyrics + size + "LYRICS200";
  // The impossible sizes are the largest their fields hold: FFFFFFFF is 4294967295 in an APE tag,
  // and four sync-safe bytes of 7F give 28 one bits, 268435455, in an ID3v2 tag.
  struct {
    const char* name;
    std::string bytes;
    int32_t frames;        // Frames line
    const char* absent;    // a line start the report must not have
    // Compared as a whole and in order, so a message that appears twice or an additional one fails
    // the case.
    std::vector<std::string> problems;
  } cases[] = {
      {"a MusicMatch footer pointing outside the file: the frames are all still found",
       mp3 + farMusicMatch, frames + 1, "MusicMatch TAG",
       {"The MusicMatch tag ending at " + Text(mmEnd) + " states offsets outside the file.",
        "Missing frame at " + Text(m) + ". Previous frame at " + Text(FramesOf(mp3).back().offset) +
            " was supposed to be " + Text(FramesOf(mp3).back().length) + " bytes."}},
      {"the same footer before an ID3v1 tag is reported once", mp3 + farMusicMatch + id3v1,
       frames + 1, "MusicMatch TAG",
       {"The MusicMatch tag ending at " + Text(mmEnd) + " states offsets outside the file.",
        "Missing frame at " + Text(m) + ". Previous frame at " + Text(FramesOf(mp3).back().offset) +
            " was supposed to be " + Text(FramesOf(mp3).back().length) + " bytes."}},
      {"an APE tag larger than the file is not listed", mp3 + ApeBlock(2000, 0xFFFFFFFF, 1) + id3v1,
       frames + 1, "APE TAG",
       {"The APE tag at " + Text(m) + " states a size of 4294967295 bytes, which does not fit in "
                                      "the file.",
        "Missing frame at " + Text(m) + ". Previous frame at " + Text(FramesOf(mp3).back().offset) +
            " was supposed to be " + Text(FramesOf(mp3).back().length) + " bytes."}},
      {"an ID3v2 tag larger than the file is not listed",
       Id3v2Tag(3, 0, 0).substr(0, 6) + std::string("\x7F\x7F\x7F\x7F", 4) + mp3, frames + 1,
       "ID3v2 TAG",
       {"The ID3v2 tag at 0 states a size of 268435455 bytes, which does not fit in the file.",
        "Missing frame at 0."}},
      {"a corrupt Lyrics3v2 tag before an ID3v1 tag is reported once",
       mp3 + corruptLyrics3v2 + id3v1, frames + 1, "Lyrics3v2 TAG",
       {"The Lyrics3v2 tag ending at " + Text(m + 46) + " is corrupt.",
        "Missing frame at " + Text(m) + ". Previous frame at " + Text(FramesOf(mp3).back().offset) +
            " was supposed to be " + Text(FramesOf(mp3).back().length) + " bytes."}},
      {"a corrupt Lyrics3v1 tag before an ID3v1 tag is reported once",
       mp3 + "LYRICSEND" + id3v1, frames + 1, "Lyrics3v1 TAG",
       {"The Lyrics3v1 tag ending at " + Text(m + 9) + " is corrupt.",
        "Missing frame at " + Text(m) + ". Previous frame at " + Text(FramesOf(mp3).back().offset) +
            " was supposed to be " + Text(FramesOf(mp3).back().length) + " bytes."}},
      {"no valid frame: no rate lines with starting values", std::string(500, 'j'), 1,
       "               CBR/VBR", {"Missing frame at 0."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string report = Report(c.bytes);
    EXPECT_TRUE(HasLine(report, "                Frames: " + Text(c.frames))) << report;
    EXPECT_FALSE(HasLine(report, c.absent)) << report;
    // 2147483647 is the largest int32_t, what a minimum would still show if no frame had lowered
    // it.
    EXPECT_FALSE(HasLine(report, "          Bit rate/min: 2147483647")) << report;
    EXPECT_EQ(ProblemLines(report), c.problems) << report;
  }
  const std::string junk = Report(std::string(500, 'j'));
  EXPECT_FALSE(HasLine(junk, "           Sample rate")) << junk;
  EXPECT_FALSE(HasLine(junk, "              Bit rate")) << junk;
  // The whole run of junk counts as one bad frame, and as it is the only frame, the share is 100%.
  EXPECT_TRUE(HasLine(junk, "            Bad frames: 1 (100%)")) << junk;
}

// Past kMaxListedProblems lines the rest are counted in one closing line.
TEST(AnalysisMends, ALongProblemListIsCutWithACount) {
  const int32_t extra = 25;
  std::string bytes;
  // Each round adds 73 bytes: a 72-byte frame and one stray byte where the next header should be.
  // That makes one problem per round, the last included, so the total is the limit plus extra.
  for (int32_t i = 0; i < Mp3Analysis::kMaxListedProblems + extra; ++i) bytes += SmallFrame() + "j";
  Mp3Analysis analysis;
  ASSERT_TRUE(Scan(analysis, bytes));
  EXPECT_EQ(analysis.problemRecords.size(), static_cast<size_t>(Mp3Analysis::kMaxListedProblems));
  // Every frame is followed by a missing frame.
  EXPECT_EQ(analysis.unlistedProblems, extra);
  const std::vector<std::string> problems = ProblemLines(Report(bytes));
  // One more than the limit, for the closing line that gives the count of the rest.
  ASSERT_EQ(problems.size(), static_cast<size_t>(Mp3Analysis::kMaxListedProblems + 1));
  EXPECT_EQ(problems.front(), "Missing frame at 72. Previous frame at 0 was supposed to be 72 bytes.");
  EXPECT_EQ(problems.back(), "... and " + Text(extra) + " more problems, not listed.");
}

// The report text grows geometrically: a megabyte of short lines takes a few dozen
// reallocations, not one per 4 KB.
TEST(AnalysisMends, TheReportGrowsGeometrically) {
  MemoryStream sink;
  int32_t growths = 0, capacity = sink.buffer().capacity;
  // 65536 writes of 16 bytes make 1048576 bytes, the 1 << 20 expected below.
  for (int32_t i = 0; i < 65536; ++i) {
    ASSERT_TRUE(sink.write("0123456789abcdef", 16));
    if (sink.buffer().capacity != capacity) ++growths;
    capacity = sink.buffer().capacity;
  }
  EXPECT_EQ(sink.size(), 1 << 20);
  // Doubling from a single byte would reach a megabyte in 20 steps, while growing by 4 KB at a
  // time would take 256, so 30 tells the two apart with room for another growth factor.
  EXPECT_LT(growths, 30);
}

// A file that changes while it is read is not reported on; one that is not a regular file is
// refused without being read.
TEST(AnalysisMends, ChangedAndSpecialFilesAreNotRead) {
  ScopedTempDir dir;
  const std::string mp3 = EncodeMp3({});
  // A per-frame operation shortens the file during the walk.
  class Shortening : public Mp3Analysis {
   public:
    explicit Shortening(std::string file) : file_(std::move(file)) {}
    bool examineFrame(const MpegFrameHeader&) override {
      // Cuts the file from inside the walk, at the first frame examined, so the change falls after
      // the file was opened and before it was read to its end. done_ keeps later frames from
      // resizing it again.
      if (!done_) std::filesystem::resize_file(file_, 1000);
      done_ = true;
      return false;
    }

   private:
    std::string file_;
    bool done_ = false;
  };
  const std::string path = dir.Write("a.mp3", mp3);
  Shortening shortening(path);
  EXPECT_FALSE(shortening.scanFile(PathFromUtf8(path.c_str())));
  // A false result alone would not do: the code has to name the change and not some other read
  // error.
  EXPECT_EQ(shortening.readResult, FileWindow::kChanged);

  // Through mapped views (the file is larger than the window): the pages past the new end read
  // as zeros instead of ending the process, in two threads at once, each shortening its file.
  const std::string longer = EncodeMp3({.seconds = 2});
  // The file must be longer than the 4096-byte windows used below, and offsets 2 * 4096 and 3 *
  // 4096 must lie inside it before it is cut, so that reading there fails because of the cut
  // alone.
  ASSERT_GT(longer.size(), 3 * 4096u);
  std::vector<std::thread> threads;
  // The starting values are ones the expectations below reject, so a thread that returns early
  // because its window did not open makes the test fail.
  int32_t results[2] = {-1, -1};
  bool scanned[2] = {true, true};
  for (int i = 0; i < 2; ++i) {
    const std::string file = dir.Write("mapped" + std::to_string(i) + ".mp3", longer);
    // The path is copied because file ends with the loop round, while the thread may run on. The
    // results are references to separate array elements, so the two threads write without a lock.
    threads.emplace_back([file, &result = results[i], &scan = scanned[i]] {
      FileWindow window(4096);
      if (window.open(PathFromUtf8(file.c_str())) != 0) return;
      Shortening mapped(file);
      scan = mapped.scanWindow(window);
      result = mapped.readResult;
    });
  }
  // The results may be read only after both threads have ended, and a std::thread destroyed while
  // still joinable would end the process.
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(scanned[i]);
    EXPECT_EQ(results[i], FileWindow::kChanged);
  }

  // Read through a small window, or through a view, the shortened file ends the reads early.
  for (const int32_t mapBytes : {0, FileWindow::kDefaultView}) {
    SCOPED_TRACE(mapBytes);
    dir.Write("b.mp3", longer);
    // A view size of 0 takes the path of plain reads into the 64-byte window; the other value
    // takes the path of mapped views.
    FileWindow window(64, mapBytes);
    ASSERT_EQ(window.open(PathFromUtf8(dir.File("b.mp3").c_str())), 0);
    // Reads before the cut, so the window has already worked with the file at its full length when
    // it shrinks.
    ASSERT_NE(window.bytesAt(0, 4), nullptr);
    std::filesystem::resize_file(dir.File("b.mp3"), 100);
    // Both outcomes are allowed here: null when the read itself comes up short, or bytes of a view
    // mapped over the missing pages. In the second case they must be zeros.
    const uint8_t* past = window.bytesAt(3 * 4096, 4);
    // A view hands out the bytes it maps; the read past the end gives zeros and marks it.
    if (past != nullptr) {
      // The OR of the four bytes is zero only when each of them is.
      EXPECT_EQ(past[0] | past[1] | past[2] | past[3], 0);
    }
    // By now the change has been noticed, whichever way the read before went, so the window hands
    // out nothing more, even at another offset.
    EXPECT_EQ(window.bytesAt(2 * 4096, 4), nullptr);
    EXPECT_EQ(window.result(), FileWindow::kChanged);
    EXPECT_FALSE(window.unchanged());
  }

#if !defined(_WIN32)  // views are mapped on Linux only
  // Shortened while helper threads read it ahead of the reader: their reads past the new end
  // are absorbed too, and the window tells the file changed.
  {
    dir.Write("c.mp3", longer);
    FileWindow window(4096);
    ASSERT_EQ(window.open(PathFromUtf8(dir.File("c.mp3").c_str())), 0);
    // Atomic because one helper sets it while the other waits on it; a plain bool would be a data
    // race.
    std::atomic<bool> shortened{false};
    // Adding the bytes up makes the reads count, so the pages really are touched. Both helpers add
    // to it, hence atomic.
    std::atomic<int> sum{0};
    ASSERT_TRUE(window.startReadAhead(
        0, window.size(), 4096, 2, [&](int64_t piece, const uint8_t* bytes, int64_t n) {
          // The helper with piece 0 cuts the file and the other waits for it, so the reads below
          // come after the cut. With two helpers, one waiting on a later piece leaves the other
          // free for piece 0.
          if (piece == 0) {
            std::filesystem::resize_file(dir.File("c.mp3"), 100);
            shortened = true;
          }
          while (!shortened) std::this_thread::yield();
          // A step of 512 bytes touches each 4096-byte page of the piece several times.
          for (int64_t i = 0; i < n; i += 512) sum += bytes[i];
        }));
    // The helpers cannot fail the test from their callback, so what they ran into shows when they
    // are ended here: false, with the reason in result().
    EXPECT_FALSE(window.finishReadAhead());
    EXPECT_EQ(window.result(), FileWindow::kChanged);
  }

  ASSERT_TRUE(MakeFifo(dir.File("fifo.mp3")));
  Mp3Analysis analysis;
  // Opening a FIFO for reading normally blocks until a writer comes, and /dev/zero never ends, so
  // an attempt to read either as a file would hang the test. The same analysis object takes both,
  // one after the other.
  for (const std::string& special : {dir.File("fifo.mp3"), std::string("/dev/zero")}) {
    SCOPED_TRACE(special);
    EXPECT_FALSE(analysis.scanFile(PathFromUtf8(special.c_str())));
    EXPECT_EQ(analysis.readResult, FileWindow::kNotRegular);
  }
#endif
}

// A sparse file past 2 GiB: frames at its start and its end, tag offsets above 32 bits.
TEST(AnalysisMends, FilesPast2GiBAreAnalysed) {
  ScopedTempDir dir;
  // Without an Info frame the frame list holds audio frames alone, so the same count applies to
  // both copies of the audio.
  const std::string mp3 = EncodeMp3({.infoFrame = false});
  const std::string tail = mp3 + Id3v1Tag({.title = "End"});
  // 2147483648 + 1000 = 2147484648, past the largest int32_t, so an offset kept in 32 bits
  // anywhere on the way would come out wrong below.
  const int64_t gap = (int64_t{1} << 31) + 1000;
  const std::string path = dir.File("big.mp3");
  {
    std::ofstream out(path, std::ios::binary);
    out.write(mp3.data(), static_cast<std::streamsize>(mp3.size()));
    // Seeking past the end and writing there leaves a hole that reads as zeros; on a file system
    // with sparse files it takes almost no space.
    out.seekp(gap);
    out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
  }
  Mp3Analysis analysis;
  ASSERT_TRUE(analysis.scanFile(PathFromUtf8(path.c_str())));
  const int32_t frames = static_cast<int32_t>(FramesOf(mp3).size());
  // The frames of both copies, and one bad frame for the whole gap of zeros between them.
  EXPECT_EQ(analysis.frameCount, 2 * frames + 1);
  EXPECT_EQ(analysis.badFrameCount, 1);
  ASSERT_EQ(analysis.id3v1Tags.count, 1);
  EXPECT_EQ(analysis.id3v1Tags.GetAt(0).offset, gap + static_cast<int64_t>(mp3.size()));
  ASSERT_EQ(analysis.problemRecords.size(), 1u);
  // The gap is reported once, where the first copy ends and the next header was expected.
  EXPECT_EQ(analysis.problemRecords[0].offset, static_cast<int64_t>(mp3.size()));
}

TEST(JsonRecord, HoldsEveryFactOfTheReport) {
  const std::string mp3 = EncodeMp3({});
  const std::vector<Mp3Frame> frames = FramesOf(mp3);
  // Version 2.4 with flag 0x40, the extended header, and a body of 20 bytes: 10 + 20 gives the
  // size of 30 expected in the record.
  const std::string id3v2 = Id3v2Tag(4, 0x40, 20);
  const std::string ape = ApeTag(true, 2000);
  const size_t junkAt = id3v2.size() + mp3.size() + ape.size();
  // The four bytes of junk keep the APE tag away from the tags at the end. The audit searches from
  // the end inward and stops at them, so to it the APE tag is junk, while the analysis still lists
  // it as a tag. The expectations below differ accordingly.
  const std::string bytes = id3v2 + mp3 + ape + "junk" +
                            Lyrics3v2Tag("IND00003110") +
                            Id3v1Tag({.title = "Titel \xE9", .year = "1999", .track = 7, .genre = 17});
  Mp3Analysis analysis;
  ASSERT_TRUE(Scan(analysis, bytes));
  Mp3Audit audit;
  FileWindow window;
  // The window is given the bytes of the string itself, so bytes has to stay alive and unchanged
  // during the audit.
  window.openMemory(bytes.data(), static_cast<int64_t>(bytes.size()));
  ASSERT_TRUE(audit.auditWindow(window));
  // The path is written as two literals because the "b" after \xFF would otherwise be read as a
  // further hex digit. Parsing without exceptions gives a discarded value for malformed JSON,
  // which the next line tests.
  const Json record = Json::parse(JsonRecord(std::string("a\xFF" "b.mp3"), analysis, audit),
                                  nullptr, /*allow_exceptions=*/false);
  ASSERT_FALSE(record.is_discarded());
  EXPECT_EQ(record["path"], "a\xEF\xBF\xBD" "b.mp3");
  EXPECT_EQ(record["path_escaped"], "a%FFb.mp3");
  EXPECT_EQ(record["verdict"], "problems");
  EXPECT_EQ(record["size"], bytes.size());
  // FramesOf counts the Info frame as well, which carries no music and is left out of the valid
  // frames.
  const int valid = static_cast<int>(frames.size()) - 1;
  EXPECT_EQ(record["frames"], valid + 1);
  EXPECT_EQ(record["bad_frames"], 1);
  EXPECT_EQ(record["valid_frames"], valid);
  // The analysis knows the APE tag after the music, so its first bad frame starts at the junk and
  // not at the end of the last frame.
  EXPECT_EQ(record["first_bad_frame_offset"], junkAt);
  EXPECT_EQ(record["first_bad_frame_signature"], "6A756E6B");  // "junk" as the file has it
  EXPECT_EQ(record["bit_rate_mode"], "CBR");
  EXPECT_EQ(record["bit_rate_kbps"], (Json{{"average", 128}, {"min", 128}, {"max", 128}}));
  EXPECT_EQ(record["sample_rate_hz"]["min"], 44100);
  EXPECT_EQ(record["sample_rate_hz"]["average"], 44100);
  EXPECT_EQ(record["crc_frames"], 0);
  EXPECT_EQ(record["copyright_frames"], 0);
  EXPECT_EQ(record["original_frames"], 0);
  EXPECT_EQ(record["version_frames"], (Json{{"1", valid}, {"2", 0}, {"2.5", 0}}));
  EXPECT_EQ(record["layer_frames"], (Json{{"1", 0}, {"2", 0}, {"3", valid}}));
  EXPECT_EQ(record["channel_mode_frames"]["joint_stereo"], valid);
  EXPECT_EQ(record["emphasis_frames"], (Json{{"none", valid}, {"50_15", 0}, {"ccitt", 0}}));
  // An MPEG 1 Layer III frame holds 1152 samples. The division drops the fraction: 10 frames would
  // give 11520000 / 44100 = 261 ms.
  EXPECT_EQ(record["duration_ms"], valid * 1152 * 1000 / 44100);
  EXPECT_EQ(record["last_frame_truncation"], 0);

  const Json& tags = record["tags"];
  // The list is grouped by kind and not by position: the ID3v1 tag comes first although it lies at
  // the end of the file.
  ASSERT_EQ(tags.size(), 4u);
  EXPECT_EQ(tags[0]["type"], "ID3v1");
  EXPECT_EQ(tags[0]["offset"], bytes.size() - 128);
  EXPECT_EQ(tags[0]["title"], "Titel \xC3\xA9");  // Latin-1 shown as such
  EXPECT_EQ(tags[0]["year"], "1999");
  EXPECT_EQ(tags[0]["track"], 7);
  EXPECT_EQ(tags[0]["genre"], 17);
  EXPECT_EQ(tags[0]["genre_name"], "Rock");
  // frames is null and not an empty list, because readTagFrames was left false for this audit.
  EXPECT_EQ(tags[1], (Json{{"type", "ID3v2"}, {"offset", 0}, {"size", 30}, {"major_version", 4},
                           {"revision", 0}, {"extended_header", true}, {"experimental", false},
                           {"frames", nullptr}}));
  EXPECT_EQ(tags[2]["type"], "Lyrics3v2");
  EXPECT_EQ(tags[2]["size"], 11);
  EXPECT_EQ(tags[3]["type"], "APE");
  EXPECT_EQ(tags[3]["offset"], id3v2.size() + mp3.size());
  EXPECT_EQ(tags[3]["version"], 2000);
  EXPECT_EQ(tags[3]["items"], 1);

  EXPECT_EQ(record["xing"]["id"], "Info");
  // The Info header follows the 4-byte frame header and the 32 bytes of side information of an
  // MPEG 1 frame with two channels.
  EXPECT_EQ(record["xing"]["offset"], id3v2.size() + 4 + 32);
  EXPECT_EQ(record["xing"]["frames"], valid);
  // The LAME tag comes after the full Xing header: identifier 4, flags 4, frame count 4, byte
  // count 4, seek table 100 and quality 4, together 120 bytes.
  EXPECT_EQ(record["lame"]["offset"], id3v2.size() + 4 + 32 + 120);
  EXPECT_EQ(record["lame"]["encoder"].get<std::string>().rfind("LAME", 0), 0u);
  EXPECT_EQ(record["lame"]["bit_rate_kbps"], 128);
  // The music length counts from the start of the Info frame, so it equals the whole encoded
  // stream.
  EXPECT_EQ(record["lame"]["music_length"], mp3.size());
  // Each check made, by its name; the problems with the same names.
  std::map<std::string, Json> checks;
  // Looked up by name, so the order of the checks does not matter. A check missing from the record
  // yields a null value, which fails its expectation.
  for (const Json& check : record["checks"]) checks[check["check"].get<std::string>()] = check;
  // The offset is that of the frame count field: 4 + 32 bytes to the Info header, then 8 for its
  // identifier and flags, 44 in all.
  EXPECT_EQ(checks["xing_frames"], (Json{{"check", "xing_frames"}, {"offset", id3v2.size() + 44},
                                         {"stated", valid}, {"found", valid}, {"passed", true}}));
  EXPECT_EQ(checks["lame_tag_crc"]["passed"], true);
  EXPECT_EQ(checks["music_crc"]["passed"], true);
  EXPECT_EQ(checks["xing_bytes"]["found"], mp3.size());
  // What follows the last frame up to the Lyrics3v2 tag is no tag the audit knows there.
  const size_t audioEnd = id3v2.size() + mp3.size();
  // The junk is the APE tag and the four bytes after it, reported as one block from the end of the
  // last frame up to the Lyrics3v2 tag.
  EXPECT_EQ(record["problems"],
            (Json::array({{{"kind", "junk_after_audio"},
                           {"offset", audioEnd},
                           {"text", Text(junkAt + 4 - audioEnd) +
                                        " bytes of junk after the last frame"}}})));
  EXPECT_EQ(record["problems_not_listed"], 0);
  EXPECT_EQ(record["notes"], Json::array());
  // first_frame is the Info frame, right after the ID3v2 tag, though frames leaves it out of the
  // count.
  EXPECT_EQ(record["audio"], (Json{{"start", id3v2.size()}, {"end", junkAt + 4},
                                   {"first_frame", id3v2.size()}, {"frames", valid}}));
  EXPECT_EQ(record["vbri"], nullptr);

  const Json error = Json::parse(JsonError("gone.mp3", "The file was not found."));
  EXPECT_EQ(error, (Json{{"path", "gone.mp3"}, {"verdict", "unreadable"},
                         {"error", "The file was not found."}}));
}

// The frames of an ID3v2 tag written by TagLib: texts, and pictures without their bytes.
TEST(JsonRecord, ListsTheFramesOfTheId3v2Tag) {
  TagLib::ID3v2::Tag tag;
  tag.setTitle(TagLib::String("Caf\xC3\xA9", TagLib::String::UTF8));
  tag.setArtist("Artist");
  // The tag takes ownership of the frame in addFrame and deletes it, so it must not be deleted
  // here.
  auto* picture = new TagLib::ID3v2::AttachedPictureFrame;
  picture->setMimeType("image/png");
  picture->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
  picture->setDescription("Cover");
  picture->setPicture(TagLib::ByteVector(3000, 'p'));
  tag.addFrame(picture);
  const TagLib::ByteVector rendered = tag.render();
  // The size is passed along because a rendered tag contains NUL bytes, at which a string built
  // from the pointer alone would end.
  const std::string bytes = std::string(rendered.data(), rendered.size()) + EncodeMp3({});
  Mp3Analysis analysis;
  ASSERT_TRUE(Scan(analysis, bytes));
  Mp3Audit audit;
  // Has to be set before auditWindow, since the frames are read while the leading tags are
  // searched.
  audit.readTagFrames = true;
  FileWindow window;
  window.openMemory(bytes.data(), static_cast<int64_t>(bytes.size()));
  ASSERT_TRUE(audit.auditWindow(window));
  const Json record = Json::parse(JsonRecord("t.mp3", analysis, audit));
  EXPECT_EQ(record["verdict"], "clean");
  // An exact comparison: the frames in the order of the tag, the front cover as type 3, and of the
  // picture's data nothing but its size of 3000 bytes.
  EXPECT_EQ(record["tags"][0]["frames"],
            (Json::array({{{"id", "TIT2"}, {"text", "Caf\xC3\xA9"}},
                          {{"id", "TPE1"}, {"text", "Artist"}},
                          {{"id", "APIC"},
                           {"picture_type", 3},
                           {"mime_type", "image/png"},
                           {"description", "Cover"},
                           {"size", 3000}}})));
}

}  // namespace
