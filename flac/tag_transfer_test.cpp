/*
 * Runs the tag transfer end to end on small files built on the spot. The copying tests write a
 * source and a target into a temporary directory of their own, call CopyTags, and read the target
 * back through TagLib-based helpers or as raw bytes. Raw bytes are compared where the file must be
 * unchanged, identical to a reference, or laid out in an exact way. FramesFrom wraps the whole
 * round trip for tests that care only about the resulting ID3v2 frames. PicturesThatFit is called
 * directly, with a small limit, so that no test needs pictures of hundreds of megabytes.
 */
#include "flac/tag_transfer.h"

#include <gtest/gtest.h>
#include <taglib/fileref.h>
#include <taglib/id3v1tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>

#include <map>
#include <string>
#include <vector>

#include "tests/flac_files.h"
#include "tests/temp_dir.h"
#include "tests/text_helpers.h"

namespace {

// Silent MPEG-1 Layer III frames (128 kbps, 44.1 kHz), enough for TagLib to take the file.
std::string SilentMp3() {
  // A frame of this kind has 144 * 128000 / 44100 = 417.96 bytes, cut to 417 because the header's
  // padding bit is clear. The length must agree with the header bytes below, or the next frame
  // would not start where a parser looks for it.
  std::string frame(417, '\0');
  frame[0] = '\xFF';
  // FF FB holds the sync bits, MPEG-1, Layer III and no checksum; 90 then selects 128 kbps and
  // 44.1 kHz without padding. Changing any of these also changes the frame length.
  frame[1] = '\xFB';
  frame[2] = '\x90';
  frame[3] = '\x00';
  std::string out;
  for (int i = 0; i < 20; ++i) out += frame;
  return out;
}

// One value for each basic field and nothing further. The date is a bare year, so it survives
// unchanged as the number 1999 in the generic interface; a longer date would need more than the
// seven basic fields.
const std::vector<std::pair<std::string, std::string>> kAllSeven = {
    {"ALBUM", "The Album"}, {"ARTIST", "The Artist"}, {"COMMENT", "A comment"}, {"GENRE", "Jazz"},
    {"TITLE", "The Title"}, {"TRACKNUMBER", "7"},     {"DATE", "1999"},
};

TEST(CopyTags, AllSevenFieldsArrive) {
  ScopedTempDir dir;
  std::string flac = dir.Write("a.flac", FlacBytes({.frames = 1000, .comments = kAllSeven}));
  std::string mp3 = dir.Write("a.mp3", SilentMp3());
  ASSERT_EQ(CopyTags(W(flac), W(mp3)), TagCopy::kCopied);
  // Track and year are compared as numbers, the other fields as text, and the leading true is the
  // present flag.
  EXPECT_EQ(ReadBasicTags(mp3), (BasicTagValues{true, "The Album", "The Artist", "A comment",
                                                "Jazz", "The Title", 7, 1999}));
}

TEST(CopyTags, TextsTravelInFullUnicode) {
  // The titles need ever wider encodings: the first fits Latin-1, the next two do not, and the
  // last ends in a character outside the Basic Multilingual Plane, which UTF-16 stores as two
  // units (D83C DFB5). A conversion that works unit by unit would break only on that one.
  const char* titles[] = {"Café", "Привет, мир", "こんにちは世界", "Ωmega ♫ 🎵"};
  for (const char* title : titles) {
    SCOPED_TRACE(title);
    ScopedTempDir dir;
    std::string flac = dir.Write(
        "a.flac", FlacBytes({.frames = 1000,
                             .comments = {{"TITLE", title}, {"ARTIST", title}, {"GENRE", title}}}));
    std::string mp3 = dir.Write("a.mp3", SilentMp3());
    ASSERT_EQ(CopyTags(W(flac), W(mp3)), TagCopy::kCopied);
    BasicTagValues tags = ReadBasicTags(mp3);
    EXPECT_EQ(tags.title, title);
    EXPECT_EQ(tags.artist, title);
    EXPECT_EQ(tags.genre, title);
  }
}

// Copies twice into the same MP3. The check between the copies proves that the fields were there,
// so the empty result at the end comes from the second copy removing them, not from a first copy
// that wrote nothing.
TEST(CopyTags, SourceWithoutCommentsClearsEveryField) {
  ScopedTempDir dir;
  std::string tagged = dir.Write("t.flac", FlacBytes({.frames = 1000, .comments = kAllSeven}));
  std::string bare = dir.Write("b.flac", FlacBytes({.frames = 1000, .commentBlock = false}));
  std::string mp3 = dir.Write("a.mp3", SilentMp3());
  ASSERT_EQ(CopyTags(W(tagged), W(mp3)), TagCopy::kCopied);
  ASSERT_EQ(ReadBasicTags(mp3).title, "The Title");
  ASSERT_EQ(CopyTags(W(bare), W(mp3)), TagCopy::kCopied);
  EXPECT_EQ(ReadBasicTags(mp3), BasicTagValues{.present = true});
}

// Covers a source with the right extension but foreign contents, and one that does not exist. Both
// must fail before the target is touched, which is why the MP3 is compared byte for byte and not
// just by its tags.
TEST(CopyTags, SourceTagLibCannotOpenLeavesTheTargetAlone) {
  ScopedTempDir dir;
  std::string source = dir.Write("a.flac", "not a FLAC file");
  std::string mp3 = dir.Write("a.mp3", SilentMp3());
  EXPECT_EQ(CopyTags(W(source), W(mp3)), TagCopy::kFailed);
  EXPECT_EQ(ScopedTempDir::Read(mp3), SilentMp3());
  EXPECT_EQ(CopyTags(W(dir.File("missing.flac")), W(mp3)), TagCopy::kFailed);
  EXPECT_EQ(ScopedTempDir::Read(mp3), SilentMp3());
}

// The source is valid here, so the failure can come only from the target. The text file must keep
// its contents, since kFailed promises that nothing was written.
TEST(CopyTags, TargetTagLibCannotOpenFails) {
  ScopedTempDir dir;
  std::string flac = dir.Write("a.flac", FlacBytes({.frames = 1000, .comments = kAllSeven}));
  // TagLib knows no type by the extension and none by the contents.
  std::string text = dir.Write("a.txt", "plain text, no audio");
  EXPECT_EQ(CopyTags(W(flac), W(text)), TagCopy::kFailed);
  EXPECT_EQ(ScopedTempDir::Read(text), "plain text, no audio");
  EXPECT_EQ(CopyTags(W(flac), W(dir.File("missing.mp3"))), TagCopy::kFailed);
}

TEST(CopyTags, EveryFieldAndPictureArrivesInBothVersions) {
  for (Id3v2Version version : {Id3v2Version::k4, Id3v2Version::k3}) {
    // Serves both as the trace label and as the major version expected in the tag that is read
    // back.
    const int number = version == Id3v2Version::k4 ? 4 : 3;
    SCOPED_TRACE(number);
    ScopedTempDir dir;
    std::string flac = dir.Write(
        "a.flac",
        FlacBytes({.frames = 1000, .comments = LibraryComments(), .pictures = LibraryPictures()}));
    std::string mp3 = dir.Write("a.mp3", SilentMp3());
    ASSERT_EQ(CopyTags(W(flac), W(mp3), TagOptions{version}), TagCopy::kCopied);
    Id3v2Contents tag = ReadId3v2(mp3);
    EXPECT_EQ(tag.version, number);
    // The expected fields are written for ID3v2.4. Only ARTIST differs in ID3v2.3, so that one
    // entry is replaced and the rest must match in both versions.
    std::map<std::string, std::vector<std::string>> fields = LibraryFieldsInMp3();
    // ID3v2.3 has one string to a frame: several values are joined with "/".
    if (version == Id3v2Version::k3) fields["ARTIST"] = {"First Artist/Second Artist"};
    EXPECT_EQ(tag.fields, fields);
    EXPECT_EQ(tag.pictures, Id3v2Pictures(LibraryPictures()));
    // ID3v1 as always: the generic interface's values, several joined, and a text that Latin-1
    // cannot hold left empty (TagLib's way).
    EXPECT_EQ(ReadId3v1(mp3), (std::vector<std::string>{"", "First Artist Second Artist", "1987"}));
  }
}

TEST(CopyTags, Version23HasTheFramesOfThatVersion) {
  ScopedTempDir dir;
  std::string flac =
      dir.Write("a.flac", FlacBytes({.frames = 1000, .comments = LibraryComments()}));
  std::string mp3 = dir.Write("a.mp3", SilentMp3());
  ASSERT_EQ(CopyTags(W(flac), W(mp3), TagOptions{Id3v2Version::k3}), TagCopy::kCopied);
  // The frame names are looked for in the raw file because TagLib turns older frames into their
  // ID3v2.4 form when it reads a tag: TYER and TDAT would come back as TDRC. The silent audio
  // cannot give a false match, as its frames are zeros after a four-byte header.
  std::string bytes = ScopedTempDir::Read(mp3);
  // The byte after "ID3" is the tag's major version, here 3.
  ASSERT_EQ(bytes.substr(0, 4), std::string("ID3\x03", 4));
  for (const char* id : {"TYER", "TDAT", "TPE2", "TPOS", "TXXX", "UFID", "TSOA"}) {
    EXPECT_NE(bytes.find(id), std::string::npos) << id;
  }
  // These frames exist only in ID3v2.4. The date is split over TYER and TDAT instead, and the mood
  // has to go into a user text frame.
  for (const char* id : {"TDRC", "TMOO"})
    EXPECT_EQ(bytes.find(id), std::string::npos) << id;
}

// A source with nothing beyond the seven basic fields gives the MP3 that setting those seven
// through TagLib's generic interface gives, but for the ID3v1 tag's comment: readers that merge
// that tag into the ID3v2 one would show the comment twice.
TEST(CopyTags, SevenBasicFieldsGiveTheSameFileAsTheGenericInterface) {
  // Beyond the plain case, these cover a title that Latin-1 cannot hold, a track number "07" that
  // the generic interface reads as 7, a comment stored under DESCRIPTION, which TagLib also takes
  // as the comment, and a source with no fields.
  const std::vector<std::vector<std::pair<std::string, std::string>>> cases = {
      kAllSeven,
      {{"TITLE", "Привет"}, {"TRACKNUMBER", "07"}, {"DATE", "2001"}, {"COMMENT", "x"}},
      {{"DESCRIPTION", "described"}, {"ARTIST", "A"}},
      {},
  };
  for (const auto& comments : cases) {
    ScopedTempDir dir;
    std::string flac = dir.Write("a.flac", FlacBytes({.frames = 1000, .comments = comments}));
    std::string mp3 = dir.Write("a.mp3", SilentMp3());
    std::string reference = dir.Write("r.mp3", SilentMp3());
    {
      // The reference is made in a scope of its own so that both TagLib files are closed before
      // CopyTags opens the same FLAC file and before the reference is read back.
      TagLib::FileRef source(flac.c_str());
      TagLib::FileRef target(reference.c_str());
      TagLib::Tag* from = source.tag();
      TagLib::Tag* to = target.tag();
      to->setAlbum(from->album());
      to->setArtist(from->artist());
      to->setComment(from->comment());
      to->setGenre(from->genre());
      to->setTitle(from->title());
      to->setTrack(from->track());
      to->setYear(from->year());
      // The comment is the ID3v2 tag's alone.
      auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(target.file());
      ASSERT_NE(mpeg, nullptr);
      // This has to follow setComment above, because the generic setter fills the ID3v1 tag as
      // well as the ID3v2 one.
      mpeg->ID3v1Tag()->setComment("");
      // DoNotDuplicate matters: by default, saving fills empty fields of one tag from the other,
      // which would put the comment back into the ID3v1 tag.
      ASSERT_TRUE(mpeg->save(TagLib::MPEG::File::AllTags, TagLib::File::StripOthers,
                             TagLib::ID3v2::v4, TagLib::File::DoNotDuplicate));
    }
    ASSERT_EQ(CopyTags(W(flac), W(mp3)), TagCopy::kCopied);
    EXPECT_EQ(ScopedTempDir::Read(mp3), ScopedTempDir::Read(reference));
  }
}

}  // namespace

namespace {

// The frames a FLAC file with the given comments gives, in the given version.
std::vector<std::string> FramesFrom(const std::vector<std::pair<std::string, std::string>>& comments,
                                    Id3v2Version version = Id3v2Version::k4) {
  ScopedTempDir dir;
  std::string flac = dir.Write("a.flac", FlacBytes({.frames = 1000, .comments = comments}));
  std::string mp3 = dir.Write("a.mp3", SilentMp3());
  // A failed copy returns a marker that matches no expected frame list, so the caller's comparison
  // fails visibly instead of passing for a file without frames.
  if (CopyTags(W(flac), W(mp3), TagOptions{version}) != TagCopy::kCopied) return {"failed"};
  return Id3v2Frames(mp3);
}

// Each field is copied alone and the result compared with a list of exactly one frame, so a stray
// second frame fails as much as a wrong one. In the expected strings a description follows the
// colon, "|" separates the strings of one frame, and the UFID row shows the owner but not the
// identifier.
TEST(CopyTags, EachFieldGoesToTheFrameOtherTaggersRead) {
  struct Row {
    const char* field;
    const char* value;
    const char* frame;  // the one frame the field alone gives
  };
  const Row rows[] = {
      {"MUSICBRAINZ_ALBUMID", "id1", "TXXX:MusicBrainz Album Id=id1"},
      {"MUSICBRAINZ_ARTISTID", "id2", "TXXX:MusicBrainz Artist Id=id2"},
      {"MUSICBRAINZ_ALBUMARTISTID", "id3", "TXXX:MusicBrainz Album Artist Id=id3"},
      {"MUSICBRAINZ_RELEASEGROUPID", "id4", "TXXX:MusicBrainz Release Group Id=id4"},
      {"MUSICBRAINZ_RELEASETRACKID", "id5", "TXXX:MusicBrainz Release Track Id=id5"},
      {"MUSICBRAINZ_WORKID", "id6", "TXXX:MusicBrainz Work Id=id6"},
      {"MUSICBRAINZ_DISCID", "id7", "TXXX:MusicBrainz Disc Id=id7"},
      {"MUSICBRAINZ_ORIGINALALBUMID", "id8", "TXXX:MusicBrainz Original Album Id=id8"},
      {"MUSICBRAINZ_ORIGINALARTISTID", "id9", "TXXX:MusicBrainz Original Artist Id=id9"},
      {"RELEASETYPE", "album", "TXXX:MusicBrainz Album Type=album"},
      {"RELEASESTATUS", "official", "TXXX:MusicBrainz Album Status=official"},
      {"RELEASECOUNTRY", "GB", "TXXX:MusicBrainz Album Release Country=GB"},
      {"ACOUSTID_ID", "ac1", "TXXX:Acoustid Id=ac1"},
      {"ACOUSTID_FINGERPRINT", "AQAA", "TXXX:Acoustid Fingerprint=AQAA"},
      {"MUSICIP_PUID", "p1", "TXXX:MusicIP PUID=p1"},
      {"MUSICBRAINZ_TRACKID", "rec1", "UFID=http://musicbrainz.org"},
      {"REPLAYGAIN_TRACK_GAIN", "-6.50 dB", "TXXX:REPLAYGAIN_TRACK_GAIN=-6.50 dB"},
      {"ASIN", "B000", "TXXX:ASIN=B000"},
      {"BARCODE", "0123", "TXXX:BARCODE=0123"},
      {"CATALOGNUMBER", "CAT 1", "TXXX:CATALOGNUMBER=CAT 1"},
      {"MYFIELD", "free", "TXXX:MYFIELD=free"},
      {"LYRICS", "la la la", "USLT:=la la la"},
      {"COMMENT", "one comment", "COMM:=one comment"},
      {"ALBUMARTIST", "VA", "TPE2=VA"},
      {"COMPOSER", "C", "TCOM=C"},
      {"LYRICIST", "L", "TEXT=L"},
      {"CONDUCTOR", "Co", "TPE3=Co"},
      {"REMIXER", "R", "TPE4=R"},
      {"ISRC", "USRC1", "TSRC=USRC1"},
      {"LABEL", "Lab", "TPUB=Lab"},
      {"BPM", "120", "TBPM=120"},
      {"COPYRIGHT", "(c)", "TCOP=(c)"},
      {"ENCODEDBY", "E", "TENC=E"},
      {"MEDIA", "CD", "TMED=CD"},
      {"MOOD", "Calm", "TMOO=Calm"},
      {"COMPILATION", "1", "TCMP=1"},
      {"ARTISTSORT", "Beatles, The", "TSOP=Beatles, The"},
      {"ALBUMARTISTSORT", "VA", "TSO2=VA"},
      {"ALBUMSORT", "Album, The", "TSOA=Album, The"},
      {"TITLESORT", "Title, The", "TSOT=Title, The"},
      {"COMPOSERSORT", "Bach", "TSOC=Bach"},
      {"GROUPING", "G", "TIT1=G"},
      {"ENGINEER", "E", "TIPL=engineer|E"},
      {"PRODUCER", "P", "TIPL=producer|P"},
      {"SUBTITLE", "S", "TIT3=S"},
      {"DISCSUBTITLE", "D", "TSST=D"},
      {"ORIGINALDATE", "1969-09-26", "TDOR=1969-09-26"},
      {"DATE", "1999-05-01", "TDRC=1999-05-01"},
      {"TRACKNUMBER", "3/12", "TRCK=3/12"},
      // Values that do not fit their frame keep their field's name.
      {"TRACKNUMBER", "abc", "TXXX:TRACKNUMBER=abc"},
      {"DISCNUMBER", "side A", "TXXX:DISCNUMBER=side A"},
      {"DATE", "garbage", "TXXX:DATE=garbage"},
      {"ORIGINALDATE", "late sixties", "TXXX:ORIGINALDATE=late sixties"},
      {"BPM", "fast", "TXXX:BPM=fast"},
  };
  for (const Row& row : rows) {
    // The value is part of the label because some fields, such as TRACKNUMBER and DATE, have one
    // row that fits its frame and one that does not.
    SCOPED_TRACE(std::string(row.field) + "=" + row.value);
    EXPECT_EQ(FramesFrom({{row.field, row.value}}), std::vector<std::string>{row.frame});
  }
}

// The same comments go through both versions to show where they part. Jazz and Fusion are numbers
// 8 and 30 of the ID3v1 list, so in ID3v2.3 they move ahead of the two free genres, which share
// one string; ID3v2.4 keeps all four in source order. DISCSUBTITLE has a frame only in ID3v2.4.
// Both results are sorted, so the order of frames in the tag is not tested.
TEST(CopyTags, Version23JoinsSeveralValuesAndKeepsEveryGenre) {
  const std::vector<std::pair<std::string, std::string>> comments = {
      {"ARTIST", "A1"},         {"ARTIST", "A2"},        {"GENRE", "Jazz"},
      {"GENRE", "Weird"},       {"GENRE", "Fusion"},     {"GENRE", "Other Stuff"},
      {"ARTISTSORT", "Sort1"},  {"ALBUMARTISTSORT", "AAS"}, {"MYFIELD", "x"},
      {"MYFIELD", "y"},         {"COMPOSER", "C1"},      {"COMPOSER", "C2"},
      {"DISCSUBTITLE", "Live"},
  };
  std::vector<std::string> v3 = FramesFrom(comments, Id3v2Version::k3);
  std::sort(v3.begin(), v3.end());
  // The genres are "(8)(30)Weird/Other Stuff", which TagLib reads as these strings.
  EXPECT_EQ(v3, (std::vector<std::string>{"TCOM=C1/C2", "TCON=8|30|Weird/Other Stuff",
                                          "TPE1=A1/A2", "TSO2=AAS", "TSOP=Sort1",
                                          "TXXX:DISCSUBTITLE=Live", "TXXX:MYFIELD=x/y"}));
  std::vector<std::string> v4 = FramesFrom(comments, Id3v2Version::k4);
  std::sort(v4.begin(), v4.end());
  EXPECT_EQ(v4, (std::vector<std::string>{"TCOM=C1|C2", "TCON=Jazz|Weird|Fusion|Other Stuff",
                                          "TPE1=A1|A2", "TSO2=AAS", "TSOP=Sort1", "TSST=Live",
                                          "TXXX:MYFIELD=x|y"}));
}

// Sort frames that do not fit the padding TagLib left in an ID3v2.3 tag grow the tag: every
// frame reads back, and the audio after the tag is the MP3's as it was.
TEST(CopyTags, Version23SortFramesPastThePaddingGrowTheTag) {
  ScopedTempDir dir;
  // Different letters and lengths keep the two frames apart, so swapped or truncated values would
  // show.
  const std::string artistSort(3000, 'a'), albumSort(2000, 'b');
  const std::string flac = dir.Write(
      "a.flac", FlacBytes({.frames = 1000,
                           .comments = {{"TITLE", "Song"}, {"ARTISTSORT", artistSort},
                                        {"ALBUMSORT", albumSort}}}));
  const std::string silent = SilentMp3();
  const std::string mp3 = dir.Write("a.mp3", silent);
  ASSERT_EQ(CopyTags(W(flac), W(mp3), TagOptions{Id3v2Version::k3}), TagCopy::kCopied);
  std::vector<std::string> frames = Id3v2Frames(mp3);
  std::sort(frames.begin(), frames.end());
  EXPECT_EQ(frames, (std::vector<std::string>{"TIT2=Song", "TSOA=" + albumSort,
                                              "TSOP=" + artistSort}));
  const std::string tagged = ScopedTempDir::Read(mp3);
  // An ID3v2 header is ten bytes long, and the loop below reads bytes 6 to 9 of it.
  ASSERT_GE(tagged.size(), 10u);
  EXPECT_EQ(tagged.substr(0, 4), std::string("ID3\x03", 4));
  // The size the header states (synchsafe) is where the audio begins.
  size_t size = 0;
  // Each size byte carries seven bits, the highest first. For example, the bytes 00 00 2E 00 give
  // 0, 0, 46 and then 46 * 128 = 5888. The header's own ten bytes are not counted, hence the 10 +
  // size below.
  for (int i = 6; i < 10; ++i) size = size << 7 | (static_cast<uint8_t>(tagged[i]) & 0x7F);
  EXPECT_GT(size, artistSort.size() + albumSort.size());
  // Compares just the length of the original audio, so an ID3v1 tag after it does not matter.
  EXPECT_EQ(tagged.substr(10 + size, silent.size()), silent);
}

}  // namespace

namespace {

// Pictures past the limit (256 MB in a real tag; smaller here) are left out, the largest
// first, each with a line.
TEST(PicturesThatFit, LargestPicturesGoFirst) {
  // The vector gets its final size at once, because the pointers collected below must stay valid.
  // The four pictures hold 56,000 bytes against room for 6,100: dropping 30,000 leaves 26,000,
  // dropping 20,000 leaves 6,000, and that fits with 100 bytes to spare for what the frames add.
  // The two that stay keep their order.
  std::vector<SourcePicture> pictures(4);
  pictures[0].data.assign(30000, 'a');
  pictures[1].data.assign(5000, 'b');
  pictures[2].data.assign(20000, 'c');
  pictures[3].data.assign(1000, 'd');
  std::vector<const SourcePicture*> all;
  for (const SourcePicture& picture : pictures) all.push_back(&picture);
  std::vector<std::string> notes;
  // Room for the 64 KB of padding, 1000 bytes of other frames and 6,100 of pictures.
  const std::vector<const SourcePicture*> kept =
      PicturesThatFit(all, 1000, notes, 65536 + 1000 + 6100);
  EXPECT_EQ(kept, (std::vector<const SourcePicture*>{&pictures[1], &pictures[3]}));
  // Pictures are numbered from 1 by their place in the source, so indexes 0 and 2 appear as 1 and
  // 3. Sizes are in units of 1024 bytes: 30000 / 1024 = 29.30. The wording names 256 MB whatever
  // limit was passed.
  EXPECT_EQ(notes, (std::vector<std::string>{
                       "Left out picture 1 (29.30 KB): the tag would pass ID3v2's limit of 256 MB.",
                       "Left out picture 3 (19.53 KB): the tag would pass ID3v2's limit of 256 MB."}));
  // Emptied so that the last check sees only what the second call adds. With the default limit all
  // four pictures fit and no note is written.
  notes.clear();
  EXPECT_EQ(PicturesThatFit(all, 1000, notes).size(), 4u);
  EXPECT_TRUE(notes.empty());
}

}  // namespace
