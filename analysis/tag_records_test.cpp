// The tags around and among the frames: the end-of-file search and the inline tests of the walk.
#include <gtest/gtest.h>

#include <string>

#include "tests/analysis_test_support.h"

using namespace analysis_test;

namespace {

// What a scan found, in one line: the tag records in their order, then the frame counts.
std::string Summary(const Mp3Analysis& a) {
  // Kinds come out in this fixed order, whatever their order in the file. Within a kind the
  // records keep the order of discovery, so stacked trailing tags read from the end of the file
  // backwards.
  std::string s;
  for (int32_t i = 0; i < a.id3v1Tags.count; ++i)
    s += "ID3v1@" + Text(a.id3v1Tags.GetAt(i).offset) + " ";
  for (int32_t i = 0; i < a.id3v2Tags.count; ++i)
    s += "ID3v2@" + Text(a.id3v2Tags.GetAt(i).offset) + " ";
  for (int32_t i = 0; i < a.musicMatchTags.count; ++i) {
    const MpegTagMusicMatch& tag = a.musicMatchTags.GetAt(i);
    s += "MM@" + Text(tag.offset) + "+" + Text(tag.tagSize) + " v" + tag.version + " ";
  }
  // The corrupt flag is tested too because a Lyrics3v1 end mark without its beginning leaves the
  // offset at -1; testing the offset alone would hide it.
  if (a.lyrics3v1Offset >= 0 || a.lyrics3v1Corrupt) {
    s += "L3v1@" + Text(a.lyrics3v1Offset) + " " + Text(a.lyrics3v1Text.length) +
         (a.lyrics3v1Corrupt ? " corrupt " : " ");
  }
  // A negative stated size sets the offset before the search gives up, so such a tag shows here
  // with length 0 and without "corrupt".
  if (a.lyrics3v2Offset >= 0 || a.lyrics3v2Corrupt) {
    s += "L3v2@" + Text(a.lyrics3v2Offset) + " " + Text(a.lyrics3v2Text.length) +
         (a.lyrics3v2Corrupt ? " corrupt " : " ");
  }
  if (a.hasApeTag) s += "APE@" + Text(a.apeOffset) + " ";
  return s + "frames " + Text(a.frameCount) + " bad " + Text(a.badFrameCount);
}

// One file image with the exact summary and problem text its scan must give. Leaving problems
// empty is itself a check: the scan must then report nothing.
struct TagCase {
  const char* name;
  std::string bytes;
  std::string summary;
  std::string problems = "";
};

// Expected offsets are built from m, the length of the bare MP3, so they hold whatever size the
// encoder produces. The MusicMatch sizes are image bytes + meta-data + 324, plus 256 with a
// header: 100 + 7868 + 324 = 8292 and 100 + 8004 + 324 + 256 = 8684. Version 3.00 is not probed,
// so a block of 8004 is taken 8004 - 7868 = 136 bytes too short and starts at m + 136.
TEST(TagRecords, FindsEveryKindAroundAndAmongTheFrames) {
  const std::string mp3 = EncodeMp3({});
  const int64_t m = static_cast<int64_t>(mp3.size());
  // A clean scan counts one frame fewer than FramesOf lists. A stretch of bytes that is neither
  // frame nor tag adds one to both the frame count and the bad count, hence the second string.
  const std::string frames = " frames " + Text(FramesOf(mp3).size() - 1) + " bad 0";
  const std::string framesAndOneBad = " frames " + Text(FramesOf(mp3).size()) + " bad 1";
  const std::string id3v1 = Id3v1Tag({.title = "Title"});
  // 11 bytes of LYRICSBEGIN and 109 of text make the 120; with the 6-digit size and the 9-byte end
  // mark the whole tag is 135 bytes.
  const std::string lyrics120 = Lyrics3v2Tag(std::string(109, 'x'));  // size field 000120
  std::string badSize = lyrics120;
  // The size field follows the 120 content bytes. Stating 100 puts the start at 135 - 15 - 100 =
  // 20 bytes into the tag, among the x's, so LYRICSBEGIN is not found there.
  badSize.replace(120, 6, "000100");
  std::string negativeSize = lyrics120;
  // Read as -10, this gives a start of 135 - 15 + 10 = 130, the offset the summary shows.
  negativeSize.replace(120, 6, "-00010");
  // The length is passed because the bytes contain NULs. The size bytes 07 68 mean 7 * 128 + 104 =
  // 1000, as in the header; the walk steps 10 + 1000 bytes and meets this footer at 1010 as a
  // missing frame.
  const std::string footer24 = std::string("3DI\x04\x00\x10\x00\x00\x07\x68", 10);
  const std::string ape = ApeTag(true);

  const TagCase cases[] = {
      {"an ID3v1 tag", mp3 + id3v1, "ID3v1@" + Text(m) + frames},
      {"two ID3v1 tags, the later one first", mp3 + id3v1 + id3v1,
       "ID3v1@" + Text(m + 128) + " ID3v1@" + Text(m) + frames},
      {"Lyrics3v2 with size 000120 before ID3v1, in one pass", mp3 + lyrics120 + id3v1,
       "ID3v1@" + Text(m + 135) + " L3v2@" + Text(m) + " 109" + frames},
      {"a damaged Lyrics3v2 size", mp3 + badSize,
       "L3v2@" + Text(m + 20) + " 0 corrupt" + framesAndOneBad,
       "The Lyrics3v2 tag ending at " + Text(m + 135) + " is corrupt.\r\nMissing frame at " +
           Text(m) + ". Previous frame at " + Text(FramesOf(mp3).back().offset) +
           " was supposed to be " + Text(FramesOf(mp3).back().length) + " bytes.\r\n"},
      {"a negative Lyrics3v2 size is passed over", mp3 + negativeSize + id3v1,
       "ID3v1@" + Text(m + 135) + " L3v2@" + Text(m + 130) + " 0" + framesAndOneBad,
       "Missing frame at " + Text(m) + ". Previous frame at " + Text(FramesOf(mp3).back().offset) +
           " was supposed to be " + Text(FramesOf(mp3).back().length) + " bytes.\r\n"},
      {"a Lyrics3v1 tag", mp3 + Lyrics3v1Tag("hello"), "L3v1@" + Text(m) + " 16" + frames},
      {"LYRICSEND without LYRICSBEGIN", mp3 + "hello LYRICSEND",
       "L3v1@-1 0 corrupt" + framesAndOneBad,
       "The Lyrics3v1 tag ending at " + Text(m + 15) + " is corrupt.\r\nMissing frame at " +
           Text(m) + ". Previous frame at " + Text(FramesOf(mp3).back().offset) +
           " was supposed to be " + Text(FramesOf(mp3).back().length) + " bytes.\r\n"},
      {"MusicMatch 3.00: meta-data of 7868 bytes, no probing",
       mp3 + MusicMatchTag("3.00", 100, false), "MM@" + Text(m) + "+8292 v3.00" + frames},
      {"MusicMatch 3.05 with a header: the meta-data size is probed",
       mp3 + MusicMatchTag("3.05", 100, true, 8004), "MM@" + Text(m) + "+8684 v3.05" + frames},
      {"MusicMatch 3.00 with a larger meta-data block is taken at 7868",
       mp3 + MusicMatchTag("3.00", 100, false, 8004),
       "MM@" + Text(m + 136) + "+8292 v3.00" + framesAndOneBad,
       "Missing frame at " + Text(m) + ". Previous frame at " + Text(FramesOf(mp3).back().offset) +
           " was supposed to be " + Text(FramesOf(mp3).back().length) + " bytes.\r\n"},
      {"an APE tag between the frames and ID3v1", mp3 + ape + id3v1,
       "ID3v1@" + Text(m + static_cast<int64_t>(ape.size())) + " APE@" + Text(m) + frames},
      {"an APE tag without its header is walked as missing frames", mp3 + ApeTag(false) + id3v1,
       "ID3v1@" + Text(m + static_cast<int64_t>(ApeTag(false).size())) + framesAndOneBad,
       "Missing frame at " + Text(m) + ". Previous frame at " + Text(FramesOf(mp3).back().offset) +
           " was supposed to be " + Text(FramesOf(mp3).back().length) + " bytes.\r\n"},
      {"an ID3v2 tag with padding", Id3v2Tag(3, 0, 1000) + mp3, "ID3v2@0" + frames},
      {"an ID3v2.4 tag with a footer: the step is the stated size plus 10",
       Id3v2Tag(4, 0x10, 1000) + footer24 + mp3,
       "ID3v2@0 frames " + Text(FramesOf(mp3).size()) + " bad 1", "Missing frame at 1010.\r\n"},
  };
  for (const TagCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new analysis for each case, so that no record or corrupt flag of an earlier one can enter
    // the summary.
    Mp3Analysis analysis;
    EXPECT_TRUE(Scan(analysis, c.bytes));
    EXPECT_EQ(Summary(analysis), c.summary);
    EXPECT_EQ(Problems(analysis), c.problems);
  }
}

// The trailing tags are stacked so that a single pass peels them: ID3v1 first, then Lyrics3v2,
// then Lyrics3v1, each test starting at the end the previous one left.
TEST(TagRecords, KeepsTheirBytes) {
  const std::string mp3 = EncodeMp3({});
  const std::string id3v1 = Id3v1Tag({.title = "Title", .track = 7});
  const std::string content = "IND0000210LYR00005hello";
  Mp3Analysis analysis;
  ASSERT_TRUE(Scan(analysis, Id3v2Tag(3, 0x40, 20) + mp3 + Lyrics3v1Tag("la la") +
                                 Lyrics3v2Tag(content) + id3v1));
  // Asserted, not expected, since GetAt(0) below needs a record to exist.
  ASSERT_EQ(analysis.id3v1Tags.count, 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(analysis.id3v1Tags.GetAt(0).tagBytes), 128),
            id3v1);
  ASSERT_EQ(analysis.id3v2Tags.count, 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(analysis.id3v2Tags.GetAt(0).header), 10),
            Id3v2Tag(3, 0x40, 20).substr(0, 10));
  // The two lyrics kinds are stored differently: version 2 drops the LYRICSBEGIN marker, version 1
  // keeps it.
  EXPECT_EQ(Bytes(analysis.lyrics3v2Text), content);
  EXPECT_EQ(Bytes(analysis.lyrics3v1Text), "LYRICSBEGINla la");
}

// Blocks whose sizes do not move the walk or the end of the audio forwards must still let the
// scan end, without reading outside the file.
TEST(TagRecords, InconsistentSizesEndTheScan) {
  const std::string mp3 = EncodeMp3({});
  const int64_t m = static_cast<int64_t>(mp3.size());
  const std::string id3v1 = Id3v1Tag({});
  std::string zeroSize = MusicMatchTag("3.00", 0, false);
  // Image-extension offset far above the version-information offset: S = V - A + 8192 < 0.
  zeroSize.replace(zeroSize.size() - 68, 4, Le32(100000));
  // With A = 100000 and V = 0 the size is -91808, which would put the start behind the end.
  zeroSize.replace(zeroSize.size() - 56, 4, Le32(0));
  std::string hugeSize = MusicMatchTag("3.00", 0, false);
  // Here the size is about 2 GB, so the start falls below zero.
  hugeSize.replace(hugeSize.size() - 56, 4, Le32(0x7FFFFFF0));
  // Only the eighth letter differs from a real signature. The 200 bytes after it let the 32-byte
  // header read succeed, so the signature test decides and not the end of the file.
  const std::string fakeApe = "APETAGEY" + std::string(200, 'a');
  const std::string ape = ApeTag(true, 1000);
  // The APE size 0xFFFFFFF0 must be taken unsigned: as -16 it would end the tag 16 bytes after its
  // start and seem to fit. Four 7F bytes are the largest ID3v2 size, 268435455.
  struct {
    const char* name;
    std::string bytes;
    std::string summary;
  } cases[] = {
      {"a MusicMatch size below zero leaves the end where it is, and no record", mp3 + zeroSize,
       "frames " + Text(FramesOf(mp3).size()) + " bad 1"},
      {"a MusicMatch tag larger than the file leaves every frame found", mp3 + hugeSize,
       "frames " + Text(FramesOf(mp3).size()) + " bad 1"},
      {"an APE size past the end is no APE tag", mp3 + ApeBlock(2000, 0xFFFFFFF0, 0) + id3v1,
       "ID3v1@" + Text(m + 32) + " frames " + Text(FramesOf(mp3).size()) + " bad 1"},
      {"an \"APET\" that is no APE header leaves the tag found before", mp3 + ape + fakeApe,
       "APE@" + Text(m) + " frames " + Text(FramesOf(mp3).size()) + " bad 1"},
      {"an ID3v2 size past the end is no ID3v2 tag",
       mp3 + Id3v2Tag(3, 0, 0).substr(0, 6) + std::string("\x7F\x7F\x7F\x7F", 4) + "tail",
       "frames " + Text(FramesOf(mp3).size()) + " bad 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Mp3Analysis analysis;
    // Problem texts are not compared here; the point is that the scan returns and keeps only the
    // records that fit.
    EXPECT_TRUE(Scan(analysis, c.bytes));
    EXPECT_EQ(Summary(analysis), c.summary);
  }
  Mp3Analysis analysis;
  ASSERT_TRUE(Scan(analysis, mp3 + ape + fakeApe));
  // Summary does not print the version, hence this extra scan. Had the false header been stored,
  // its bytes "aaaa" would read as 0x61616161 instead of 1000.
  EXPECT_EQ(analysis.apeFooter.version(), 1000u);
}

}  // namespace
