// The mends of the analysis (impossible tag sizes, files without valid frames, long problem
// lists, files that change or are not regular files, files past 2 GiB), the integrity checks
// and the JSON record.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
  // Takes the rest of the report after the heading, so it relies on the problem list being the
  // last section. A report without the heading gives an empty list, which compares equal to "no
  // problems expected".
  const std::vector<std::string> lines = Lines(report);
  auto heading = std::find(lines.begin(), lines.end(), "PROBLEMS DETECTED");
  return heading == lines.end() ? std::vector<std::string>{}
                                : std::vector<std::string>(heading + 1, lines.end());
}

bool HasLine(const std::string& report, const std::string& start) {
  for (const std::string& line : Lines(report)) {
    // rfind with position 0 can only match at the start of the line, so the padding spaces in the
    // labels passed by the tests are part of the match.
    if (line.rfind(start, 0) == 0) return true;
  }
  return false;
}

// A frame of MPEG 2.5 Layer 3 at 8 kbps and 8000 Hz, mono: 72 bytes, zeros after the header.
std::string SmallFrame() {
  // The length follows from the header: 576 samples / 8 bits * 8000 bit/s / 8000 Hz = 72 bytes
  // without padding. The zeros contain no 0xFF, so a resynchronisation cannot stop inside the
  // frame.
  std::string frame(72, '\0');
  frame[0] = '\xFF';
  // With the first byte this completes the 11 sync bits; the rest reads version 2.5, Layer 3 and
  // no CRC.
  frame[1] = '\xE3';
  // Bit rate index 1 (8 kbps), sample rate index 2 (8000 Hz in MPEG 2.5), no padding.
  frame[2] = '\x18';
  frame[3] = '\xC0';
  return frame;
}

// Each case puts damaged or foreign bytes around good audio, or has no audio at all. A tag that
// cannot be skipped or cut off stays in the range of the walk, where walkFrames counts it as one
// missing frame: hence frames + 1 in the tag cases.
TEST(AnalysisMends, ImpossibleTagsAndFilesWithoutValidFrames) {
  const std::string mp3 = EncodeMp3({});
  const int64_t m = static_cast<int64_t>(mp3.size());
  const int32_t frames = static_cast<int32_t>(FramesOf(mp3).size()) - 1;  // without the Info frame
  const std::string id3v1 = Id3v1Tag({.title = "T"});
  std::string farMusicMatch = MusicMatchTag("3.00", 0, false);
  // Overwrites one 32-bit offset near the end of the tag with a value far beyond the end of the
  // test file.
  farMusicMatch.replace(farMusicMatch.size() - 56, 4, Le32(100000000));
  const int64_t mmEnd = m + static_cast<int64_t>(farMusicMatch.size());
  // The begin marker is misspelt, so the size field leads back to 31 bytes that do not start a
  // Lyrics3v2 tag.
  const std::string corruptLyrics = "LYRICSBEGXN" + std::string(20, 'x');
  char size[8];
  // The size field of the tag is six decimal digits, here "000031". The whole block is then 31 + 6
  // + 9 = 46 bytes, which is the m + 46 expected below.
  snprintf(size, sizeof size, "%06zu", corruptLyrics.size());
  const std::string corruptLyrics3v2 = corruptLyrics + size + "LYRICS200";
  struct {
    const char* name;
    std::string bytes;
    int32_t frames;        // Frames line
    const char* absent;    // a line start the report must not have
    // The complete list in report order: the tag's own problem comes before the missing frame
    // found by the walk.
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
    // The Frames line includes the bad frame, because noteMissingFrame raises frameCount as well
    // as badFrameCount.
    EXPECT_TRUE(HasLine(report, "                Frames: " + Text(c.frames))) << report;
    EXPECT_FALSE(HasLine(report, c.absent)) << report;
    // accumulateFrame only ever lowers the minimum, so without a valid frame it keeps its starting
    // value; INT32_MAX must not be printed as a bit rate.
    EXPECT_FALSE(HasLine(report, "          Bit rate/min: 2147483647")) << report;
    // Comparing the whole list also catches a tag problem reported twice, as could happen when the
    // end of the file is searched again in front of an ID3v1 tag.
    EXPECT_EQ(ProblemLines(report), c.problems) << report;
  }
  // Without a 0xFF byte the resynchronisation finds nothing, so the walk ends after one missing
  // frame and no valid one: 1 of 1 is the 100% below.
  const std::string junk = Report(std::string(500, 'j'));
  EXPECT_FALSE(HasLine(junk, "           Sample rate")) << junk;
  EXPECT_FALSE(HasLine(junk, "              Bit rate")) << junk;
  EXPECT_TRUE(HasLine(junk, "            Bad frames: 1 (100%)")) << junk;
}

// Past kMaxListedProblems lines the rest are counted in one closing line.
TEST(AnalysisMends, ALongProblemListIsCutWithACount) {
  const int32_t extra = 25;
  std::string bytes;
  // The stray byte makes each step 73 bytes: the frame at 0 promises the next at 72, "j" is there
  // instead, and the walk picks up again at 73. The last "j" counts too, since it still lies
  // before the end of the audio, so there is one problem per round.
  for (int32_t i = 0; i < Mp3Analysis::kMaxListedProblems + extra; ++i) bytes += SmallFrame() + "j";
  Mp3Analysis analysis;
  ASSERT_TRUE(Scan(analysis, bytes));
  EXPECT_EQ(analysis.problemRecords.size(), static_cast<size_t>(Mp3Analysis::kMaxListedProblems));
  // Every frame is followed by a missing frame.
  EXPECT_EQ(analysis.unlistedProblems, extra);
  const std::vector<std::string> problems = ProblemLines(Report(bytes));
  // The listed problems plus the closing line that counts the others.
  ASSERT_EQ(problems.size(), static_cast<size_t>(Mp3Analysis::kMaxListedProblems + 1));
  EXPECT_EQ(problems.front(), "Missing frame at 72. Previous frame at 0 was supposed to be 72 bytes.");
  EXPECT_EQ(problems.back(), "... and " + Text(extra) + " more problems, not listed.");
}

// The report text grows geometrically: a megabyte of short lines takes a few dozen
// reallocations, not one per 4 KB.
TEST(AnalysisMends, TheReportGrowsGeometrically) {
  MemoryStream sink;
  // Any change of capacity between two writes counts as one reallocation.
  int32_t growths = 0, capacity = sink.buffer().capacity;
  for (int32_t i = 0; i < 65536; ++i) {
    ASSERT_TRUE(sink.write("0123456789abcdef", 16));
    if (sink.buffer().capacity != capacity) ++growths;
    capacity = sink.buffer().capacity;
  }
  // 65536 writes of 16 bytes are 1048576 bytes.
  EXPECT_EQ(sink.size(), 1 << 20);
  // Doubling from 4 KB needs 8 steps to reach 1 MB, while growing by 4 KB at a time would need
  // about 256. The limit leaves room for a smaller growth factor.
  EXPECT_LT(growths, 30);
}

// A file that changes while it is read is not reported on; one that is not a regular file is
// refused without being read.
TEST(AnalysisMends, ChangedAndSpecialFilesAreNotRead) {
  ScopedTempDir dir;
  const std::string mp3 = EncodeMp3({});
  const std::string path = dir.Write("a.mp3", mp3);
  // A per-frame operation shortens the file during the walk.
  class Shortening : public Mp3Analysis {
   public:
    explicit Shortening(std::string file) : file_(std::move(file)) {}
    // walkFrames calls this for each valid frame it counts, so the file shrinks while the walk is
    // under way. Returning false lets the walk go on; returning true would end it early and test
    // something else.
    bool examineFrame(const MpegFrameHeader&) override {
      // Done once only; the later frames leave the file alone.
      if (!done_) std::filesystem::resize_file(file_, 1000);
      done_ = true;
      return false;
    }

   private:
    std::string file_;
    bool done_ = false;
  };
  Shortening shortening(path);
  EXPECT_FALSE(shortening.scanFile(PathFromUtf8(path.c_str())));
  // A file that fits in its window is loaded whole by the first read, so later reads need not
  // notice the cut. The size and modification time compared by FileWindow::unchanged() still give
  // it away.
  EXPECT_EQ(shortening.readResult, FileWindow::kChanged);

  // Read through a small window, the shortened file ends the reads early.
  dir.Write("b.mp3", mp3);
  // A 64-byte window holds only the start of the file, so the request at 500 has to go back to the
  // disk.
  FileWindow window(64);
  ASSERT_EQ(window.open(PathFromUtf8(dir.File("b.mp3").c_str())), 0);
  // Loads the bytes from 0 to 64 before the file is cut.
  ASSERT_NE(window.bytesAt(0, 4), nullptr);
  std::filesystem::resize_file(dir.File("b.mp3"), 100);
  // Offset 500 passes the range check, which uses the size at open, but the read at that place
  // returns nothing. load() takes this as a changed file rather than as a failed read.
  EXPECT_EQ(window.bytesAt(500, 4), nullptr);
  EXPECT_EQ(window.result(), FileWindow::kChanged);

#if !defined(_WIN32)  // no FIFOs or devices by path on Windows
  ASSERT_TRUE(MakeFifo(dir.File("fifo.mp3")));
  Mp3Analysis analysis;
  // FileWindow::open looks at the status of the path before it opens it; opening a FIFO that has
  // no writer would hang the test.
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
  // Without an Info frame each frame of the stream is counted, so the two copies give exactly 2 *
  // frames valid ones.
  const std::string mp3 = EncodeMp3({.infoFrame = false});
  const std::string tail = mp3 + Id3v1Tag({.title = "End"});
  // The shift is made in 64 bits; 2^31 does not fit in an int32_t.
  const int64_t gap = (int64_t{1} << 31) + 1000;
  const std::string path = dir.File("big.mp3");
  {
    std::ofstream out(path, std::ios::binary);
    out.write(mp3.data(), static_cast<std::streamsize>(mp3.size()));
    // Seeking past the end leaves a hole that reads as zeros and takes little or no disk space
    // where the file system supports sparse files.
    out.seekp(gap);
    out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
  }
  Mp3Analysis analysis;
  ASSERT_TRUE(analysis.scanFile(PathFromUtf8(path.c_str())));
  const int32_t frames = static_cast<int32_t>(FramesOf(mp3).size());
  // The zeros of the gap count as one bad frame however long they are: the walk notes it where the
  // first copy ends, then searches for 0xFF up to the second copy.
  EXPECT_EQ(analysis.frameCount, 2 * frames + 1);
  EXPECT_EQ(analysis.badFrameCount, 1);
  ASSERT_EQ(analysis.id3v1Tags.count, 1);
  EXPECT_EQ(analysis.id3v1Tags.GetAt(0).offset, gap + static_cast<int64_t>(mp3.size()));
  ASSERT_EQ(analysis.problemRecords.size(), 1u);
  EXPECT_EQ(analysis.problemRecords[0].offset, static_cast<int64_t>(mp3.size()));
}

// The integrity checks on a file from the engine, damaged in one way each.
TEST(IntegrityChecks, FindWhatDoesNotMatchTheAudio) {
  const std::string mp3 = EncodeMp3({.seconds = 1});
  const std::vector<Mp3Frame> frames = FramesOf(mp3);
  // The offsets below are only right when the stream starts with an Info frame.
  ASSERT_TRUE(frames[0].info);
  // 4 bytes of frame header, 32 of side information and 120 of Xing header (identifier, flags,
  // frames, bytes, 100-byte table, quality): 156.
  const size_t lame = 4 + 32 + 120;  // the LAME tag in the Info frame of a stereo MPEG 1 file
  std::string badTagCrc = mp3;
  // Flips a bit in the last byte of the 36-byte tag, which belongs to the stored CRC itself, so
  // the audio and its CRC stay as they were.
  badTagCrc[lame + 35] ^= 1;
  std::string badMusic = mp3;
  // Byte 100 lies well behind the 4-byte header, so the frame lengths and counts still agree and
  // only the music CRC differs.
  badMusic[frames[3].offset + 100] ^= 0x10;
  // Cuts at a frame boundary and drops the last two frames whole. The Info frame is untouched, so
  // its own CRC still matches and lame_tag_crc is not expected.
  const std::string truncated = mp3.substr(0, frames[frames.size() - 2].offset);
  const int32_t lost = 2;
  struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> kinds;
  } cases[] = {
      {"a correct file", mp3, {}},
      {"a truncated file", truncated, {"xing_frames", "xing_bytes", "music_crc"}},
      {"a bad LAME tag CRC", badTagCrc, {"lame_tag_crc"}},
      {"a bad music CRC", badMusic, {"music_crc"}},
      {"a VBR file without its header", EncodeMp3({.vbr = true, .infoFrame = false}),
       {"vbr_without_header"}},
      {"a VBR file with its header", EncodeMp3({.vbr = true}), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Mp3Analysis analysis;
    // Has to be set before the scan, as the checks are made during the analysis.
    analysis.checkIntegrity = true;
    ASSERT_TRUE(Scan(analysis, c.bytes));
    std::vector<std::string> kinds;
    for (const AuditProblem& problem : IntegrityProblems(analysis)) kinds.push_back(problem.kind);
    // The order counts as well as the kinds.
    EXPECT_EQ(kinds, c.kinds);
  }
  Mp3Analysis analysis;
  analysis.checkIntegrity = true;
  ASSERT_TRUE(Scan(analysis, truncated));
  const std::vector<AuditProblem> problems = IntegrityProblems(analysis);
  ASSERT_EQ(problems.size(), 3u);
  // The stated count leaves out the Info frame, hence the - 1. The byte count checked next does
  // include it.
  EXPECT_EQ(problems[0].text, "The Xing header states " + Text(frames.size() - 1) + " frames; " +
                                  Text(frames.size() - 1 - lost) + " were found.");
  EXPECT_EQ(problems[1].text, "The Xing header states " + Text(mp3.size()) + " bytes; " +
                                  Text(truncated.size()) + " were found.");
  // Each text loses its final full stop before the texts are joined with "; ".
  EXPECT_EQ(CheckLine("t.mp3", analysis),
            "t.mp3: " + problems[0].text.substr(0, problems[0].text.size() - 1) + "; " +
                problems[1].text.substr(0, problems[1].text.size() - 1) + "; " +
                problems[2].text.substr(0, problems[2].text.size() - 1));
  // Without checkIntegrity no check is made, and the report is the same either way.
  Mp3Analysis plain;
  ASSERT_TRUE(Scan(plain, truncated));
  EXPECT_TRUE(IntegrityProblems(plain).empty());
  EXPECT_EQ(CheckLine("t.mp3", plain), "");
}

// The file holds a tag of several kinds and four stray bytes, so that each section of the record
// has something to show. The stray bytes sit between the APE and the Lyrics3v2 tag, inside the
// range of the walk.
TEST(JsonRecord, HoldsEveryFactOfTheReport) {
  const std::string mp3 = EncodeMp3({});
  const std::vector<Mp3Frame> frames = FramesOf(mp3);
  // Flag 0x40 announces an extended header; with the 10-byte tag header the 20 bytes make the size
  // of 30 expected below.
  const std::string id3v2 = Id3v2Tag(4, 0x40, 20);
  const std::string ape = ApeTag(true, 2000);
  const size_t junkAt = id3v2.size() + mp3.size() + ape.size();
  const std::string bytes = id3v2 + mp3 + ape + "junk" +
                            Lyrics3v2Tag("IND00003110") +
                            Id3v1Tag({.title = "Titel \xE9", .year = "1999", .track = 7, .genre = 17});
  Mp3Analysis analysis;
  analysis.checkIntegrity = true;
  ASSERT_TRUE(Scan(analysis, bytes));
  // The path literal is split because "\xFFb" would be read as one longer hex escape. Parse errors
  // are returned as a discarded value, since JSON_NOEXCEPTION leaves no exception to catch.
  const Json record = Json::parse(JsonRecord(std::string("a\xFF" "b.mp3"), analysis), nullptr,
                                  /*allow_exceptions=*/false);
  ASSERT_FALSE(record.is_discarded());
  // The bytes EF BF BD are U+FFFD in UTF-8. This form loses the original byte, while path_escaped
  // keeps it as %FF.
  EXPECT_EQ(record["path"], "a\xEF\xBF\xBD" "b.mp3");
  EXPECT_EQ(record["path_escaped"], "a%FFb.mp3");
  EXPECT_EQ(record["status"], "ok");
  EXPECT_EQ(record["size"], bytes.size());
  // The Info frame is not counted by the walk; the stray bytes add the one bad frame.
  const int valid = static_cast<int>(frames.size()) - 1;
  EXPECT_EQ(record["frames"], valid + 1);
  EXPECT_EQ(record["bad_frames"], 1);
  EXPECT_EQ(record["valid_frames"], valid);
  EXPECT_EQ(record["first_bad_frame_offset"], junkAt);
  // The signature is read in little-endian order, so "j" (0x6A) is the lowest byte.
  EXPECT_EQ(record["first_bad_frame_signature"], 0x6B6E756Au);  // "junk"
  EXPECT_EQ(record["bit_rate_mode"], "CBR");
  EXPECT_EQ(record["bit_rate_kbps"], (Json{{"average", 128}, {"min", 128}, {"max", 128}}));
  EXPECT_EQ(record["sample_rate_hz"]["min"], 44100);
  EXPECT_EQ(record["sample_rate_hz"]["average"], 44100.0);
  EXPECT_EQ(record["crc_frames"], 0);
  EXPECT_EQ(record["copyright_frames"], 0);
  EXPECT_EQ(record["original_frames"], 0);
  EXPECT_EQ(record["version_frames"], (Json{{"1", valid}, {"2", 0}, {"2.5", 0}}));
  EXPECT_EQ(record["layer_frames"], (Json{{"1", 0}, {"2", 0}, {"3", valid}}));
  EXPECT_EQ(record["channel_mode_frames"]["joint_stereo"], valid);
  EXPECT_EQ(record["emphasis_frames"], (Json{{"none", valid}, {"50_15", 0}, {"ccitt", 0}}));
  // An exact comparison: the number must be written with enough digits to give back the same
  // double.
  EXPECT_EQ(record["duration_seconds"], analysis.durationSeconds);
  EXPECT_EQ(record["last_frame_truncation"], 0);

  const Json& tags = record["tags"];
  // The tags are grouped by type and not by offset: ID3v1 comes first although it is last in the
  // file.
  ASSERT_EQ(tags.size(), 4u);
  EXPECT_EQ(tags[0]["type"], "ID3v1");
  EXPECT_EQ(tags[0]["offset"], bytes.size() - 128);
  EXPECT_EQ(tags[0]["title"], "Titel \xC3\xA9");  // Latin-1 shown as such
  EXPECT_EQ(tags[0]["year"], "1999");
  EXPECT_EQ(tags[0]["track"], 7);
  EXPECT_EQ(tags[0]["genre"], 17);
  EXPECT_EQ(tags[0]["genre_name"], "Rock");
  EXPECT_EQ(tags[1], (Json{{"type", "ID3v2"}, {"offset", 0}, {"size", 30}, {"major_version", 4},
                           {"revision", 0}, {"extended_header", true}, {"experimental", false}}));
  EXPECT_EQ(tags[2]["type"], "Lyrics3v2");
  // The length of the field text "IND00003110" alone, without the markers around it.
  EXPECT_EQ(tags[2]["size"], 11);
  EXPECT_EQ(tags[3]["type"], "APE");
  EXPECT_EQ(tags[3]["offset"], id3v2.size() + mp3.size());
  EXPECT_EQ(tags[3]["version"], 2000);
  EXPECT_EQ(tags[3]["items"], 1);

  EXPECT_EQ(record["xing"]["id"], "Info");
  // The tag in front shifts the offsets, which count from the start of the file and not of the
  // audio.
  EXPECT_EQ(record["xing"]["offset"], id3v2.size() + 4 + 32);
  EXPECT_EQ(record["xing"]["frames"], valid);
  EXPECT_EQ(record["lame"]["offset"], id3v2.size() + 4 + 32 + 120);
  EXPECT_EQ(record["lame"]["encoder"].get<std::string>().rfind("LAME", 0), 0u);
  EXPECT_EQ(record["lame"]["bit_rate_kbps"], 128);
  // The length covers the stream with its Info frame, but none of the tags around it.
  EXPECT_EQ(record["lame"]["music_length"], mp3.size());
  // The found count leaves out the bad frame, so the stray bytes do not make this check fail.
  EXPECT_EQ(record["checks"]["xing_frames"], (Json{{"stated", valid}, {"found", valid}}));
  // The CRC values depend on the encoder's output, so stored and computed are compared with each
  // other.
  EXPECT_EQ(record["checks"]["lame_tag_crc"]["stored"], record["checks"]["lame_tag_crc"]["computed"]);
  EXPECT_EQ(record["checks"]["music_crc"]["stored"], record["checks"]["music_crc"]["computed"]);
  EXPECT_EQ(record["checks"]["vbr_header_missing"], false);

  ASSERT_EQ(record["problems"].size(), 1u);
  // The previous frame is still the last one of the audio: skipping the APE tag in between does
  // not change what walkFrames remembers.
  EXPECT_EQ(record["problems"][0],
            (Json{{"offset", junkAt},
                  {"kind", "missing_frame"},
                  {"text", "Missing frame at " + Text(junkAt) +
                               ". Previous frame at " + Text(id3v2.size() + frames.back().offset) +
                               " was supposed to be " + Text(frames.back().length) + " bytes."}}));
  EXPECT_EQ(record["problems_not_listed"], 0);

  const Json error = Json::parse(JsonError("gone.mp3", "The file was not found."));
  // Comparing the whole object also shows that an unreadable file gets no analysis members.
  EXPECT_EQ(error, (Json{{"path", "gone.mp3"}, {"status", "error"},
                         {"error", "The file was not found."}}));
}

}  // namespace
