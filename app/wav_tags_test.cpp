// The tags of WAV sources, through the real program: LIST/INFO fields and an id3 chunk's tag.
#include <gtest/gtest.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/textidentificationframe.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/flac_files.h"
#include "tests/korven_process.h"
#include "tests/temp_dir.h"
#include "tests/wav_writer.h"

namespace {

using riff_test::Chunk;

std::string Tone() {
  std::vector<int16_t> samples;
  for (int i = 0; i < 44100; ++i) samples.insert(samples.end(), {int16_t(i % 200 * 50), 0});
  return Chunk("fmt ", riff_test::FmtBody(1, 2, 44100, 16)) + Chunk("data", Samples16(samples));
}

// An INFO field: its text with the closing NUL.
std::string Info(const char* id, const std::string& text) {
  return Chunk(id, text + std::string(1, '\0'));
}

std::vector<std::string> Sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

TEST(WavTags, InfoFieldsBecomeTheirFrames) {
  ScopedTempDir dir;
  std::string info = "INFO" + Info("INAM", "The Title") + Info("IART", "The Artist") +
                     Info("IPRD", "The Album") + Info("ICRD", "2001-04-05") +
                     Info("IGNR", "Jazz") + Info("ICMT", "A comment") + Info("ITRK", "7") +
                     Info("ICOP", "(c) Someone") + Info("IENG", "An Engineer") +
                     Info("ISFT", "Some Recorder") + Info("IXYZ", "unknown field");
  dir.Write("a.wav", riff_test::Riff(Tone() + Chunk("LIST", info)));
  // IPRT stands for the track where ITRK is missing; text that is not UTF-8 is Windows-1252.
  dir.Write("b.wav", riff_test::Riff(Tone() + Chunk("LIST", "INFO" + Info("IPRT", "3") +
                                                                Info("INAM", "Caf\xE9"))));
  KorvenResult result = RunKorven({"/nologo", "*.wav"}, "", dir.path());
  ASSERT_EQ(result.exitCode, 0) << result.out;
  EXPECT_EQ(Sorted(Id3v2Frames(dir.File("a.mp3"))),
            Sorted({"TALB=The Album", "TPE1=The Artist", "COMM:=A comment", "TCON=Jazz",
                    "TIT2=The Title", "TRCK=7", "TDRC=2001-04-05", "TCOP=(c) Someone",
                    "TIPL=engineer|An Engineer", "TSSE=Some Recorder"}));
  EXPECT_EQ(ReadId3v1(dir.File("a.mp3")), (std::vector<std::string>{"The Title", "The Artist", "2001"}));
  EXPECT_EQ(Sorted(Id3v2Frames(dir.File("b.mp3"))), Sorted({"TIT2=Caf\xC3\xA9", "TRCK=3"}));
}

TEST(WavTags, Id3ChunkIsCopiedWholeWithItsPictures) {
  ScopedTempDir dir;
  TagLib::ID3v2::Tag tag;
  tag.setTitle("Tagged Title");
  tag.setArtist("Tagged Artist");
  auto* picture = new TagLib::ID3v2::AttachedPictureFrame;
  picture->setMimeType("image/png");
  picture->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
  picture->setPicture(TagLib::ByteVector("PNGDATA", 7));
  tag.addFrame(picture);
  auto* custom = new TagLib::ID3v2::UserTextIdentificationFrame(TagLib::String::UTF8);
  custom->setDescription("MYFIELD");
  custom->setText("kept");
  tag.addFrame(custom);
  const TagLib::ByteVector bytes = tag.render();
  const std::string id3(bytes.data(), bytes.size());
  // The INFO list adds what the tag lacks; its title does not replace the tag's.
  std::string info = "INFO" + Info("INAM", "Info Title") + Info("IPRD", "Info Album");
  for (const char* id : {"id3 ", "ID3 "}) {
    SCOPED_TRACE(id);
    dir.Write("a.wav", riff_test::Riff(Tone() + Chunk("LIST", info) + Chunk(id, id3)));
    KorvenResult result = RunKorven({"/nologo", "a.wav"}, "", dir.path());
    ASSERT_EQ(result.exitCode, 0) << result.out;
    EXPECT_EQ(Sorted(Id3v2Frames(dir.File("a.mp3"))),
              Sorted({"TIT2=Tagged Title", "TPE1=Tagged Artist", "APIC=image/png",
                      "TXXX:MYFIELD=kept", "TALB=Info Album"}));
    EXPECT_EQ(ReadId3v2(dir.File("a.mp3")).pictures,
              (std::vector<Id3v2Picture>{{3, "image/png", "", "PNGDATA"}}));
  }
  // A chunk whose tag claims more than the chunk holds is left out, with a line.
  dir.Write("a.wav", riff_test::Riff(Tone() + Chunk("id3 ", id3.substr(0, id3.size() / 2))));
  KorvenResult result = RunKorven({"/nologo", "a.wav"}, "", dir.path());
  ASSERT_EQ(result.exitCode, 0) << result.out;
  EXPECT_NE(result.out.find("\r\nLeft out the WAV file's id3 chunk: it holds no whole ID3v2 tag.\r\n"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(ReadId3v2(dir.File("a.mp3")).version, 0);
}

TEST(WavTags, WavWithoutTagsGivesTheSameMp3) {
  ScopedTempDir dir;
  dir.Write("plain.wav", riff_test::Riff(Tone()));
  dir.Write("other.wav", riff_test::Riff(Tone() + Chunk("LIST", "INFO" + Info("IXYZ", "x"))));
  ASSERT_EQ(RunKorven({"/nologo", "*.wav"}, "", dir.path()).exitCode, 0);
  const std::string mp3 = ScopedTempDir::Read(dir.File("plain.mp3"));
  // No tag of any kind: the first frame at the start, no ID3v1 tag at the end.
  EXPECT_EQ(mp3[0], '\xFF');
  EXPECT_NE(mp3.substr(mp3.size() - 128, 3), "TAG");
  EXPECT_EQ(ScopedTempDir::Read(dir.File("other.mp3")), mp3);
}

}  // namespace
