// Seed corpora of the fuzz targets (MP3 analysis, WAV reader, FLAC conversion, command line,
// file specification, source list, folder-target mapping): small valid inputs that take each fuzzer past the magic numbers and
// into the deeper paths at once. Written only when fuzz/run.sh asks for them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/source_record.h"
#include "tests/analysis_test_support.h"
#include "tests/audit_fixtures.h"
#include "tests/flac_files.h"
#include "tests/wav_writer.h"

namespace {

namespace fs = std::filesystem;
using Seeds = std::vector<std::pair<std::string, std::string>>;  // name, bytes

// A text with the NUL bytes it holds.
template <size_t N>
std::string WithNul(const char (&text)[N]) {
  // N counts the literal's terminating NUL, so N - 1 drops that one and keeps the NULs inside:
  // "a.wav\0/" gives 7 bytes, where a conversion from const char* would stop after 5.
  return std::string(text, N - 1);
}

void WriteSeeds(const fs::path& root, const char* target, const Seeds& seeds) {
  const fs::path dir = root / target;
  fs::create_directories(dir);
  // Binary mode keeps the bytes exact where text mode on Windows would turn \n into \r\n. A
  // repeated name would replace the earlier seed.
  for (const auto& [name, bytes] : seeds) std::ofstream(dir / name, std::ios::binary) << bytes;
}

// Writes into $KORVEN_FUZZ_SEEDS/NAME (fuzz/run.sh sets it); skipped otherwise.
TEST(FuzzSeeds, WritesTheParserCorpora) {
  const char* root = std::getenv("KORVEN_FUZZ_SEEDS");
  if (root == nullptr) GTEST_SKIP() << "KORVEN_FUZZ_SEEDS is not set";
  using namespace riff_test;

  const std::string tone = Samples16({0, 1000, -1000, 32767, -32768, 5, 6, 7});
  WriteSeeds(root, "wave_source",
             {{"pcm16_stereo.wav", WavBytes({.frames = 64})},
              {"pcm8_mono.wav", WavBytes({.channels = 1, .bitsPerSample = 8, .frames = 64})},
              {"list_before_fmt.wav",
               Riff(Chunk("LIST", "INFOjunk") + Chunk("fmt ", FmtBody(1, 2, 44100, 16)) +
                    Chunk("data", tone))},
              {"extensible.wav",
               Riff(Chunk("fmt ", FmtBody(0xFFFE, 2, 48000, 16, Extensible(16, 1))) +
                    Chunk("data", tone))},
              {"adpcm.wav", Wav(2, 1, 22050, 4, tone)}});

  // A stated total of 0 means an unknown length in FLAC, so the last seed holds 300 frames that
  // its header does not announce.
  WriteSeeds(root, "flac_to_wav",
             {{"stereo16.flac", FlacBytes({.frames = 300})},
              {"mono24_tagged.flac", FlacBytes({.channels = 1,
                                                .bitsPerSample = 24,
                                                .frames = 300,
                                                .comments = {{"TITLE", "Café"}}})},
              {"eight_bit_no_comments.flac",
               FlacBytes({.bitsPerSample = 8, .frames = 300, .commentBlock = false})},
              {"unstated_total.flac", WithStatedTotal(FlacBytes({.frames = 300}), 0)}});

  // The tag transfer's inputs are the metadata blocks after the stream information.
  auto blocksOf = [](const std::string& flac) {
    // The stream information is the first block of a FLAC file, so erasing the first block leaves
    // the metadata behind it. The list must not be empty here.
    FlacParts parts = SplitFlac(flac);
    parts.blocks.erase(parts.blocks.begin());
    parts.audio.clear();
    // Without audio the joined file is the marker and the blocks; substr(4) cuts off the four
    // bytes of "fLaC".
    return JoinFlac(parts).substr(4);
  };
  const FlacPicture cover{.type = 3, .mimeType = "image/png", .description = "d", .data = "PNG"};
  // One cover goes in by two routes: as a picture block of its own, and as Base64 text inside a
  // comment. The second seed also has a track number that is no number.
  WriteSeeds(root, "tag_transfer",
             {{"library.blocks", blocksOf(FlacBytes({.frames = 10,
                                                     .comments = LibraryComments(),
                                                     .pictures = {cover}}))},
              {"comment_pictures.blocks",
               blocksOf(FlacBytes({.frames = 10,
                                   .comments = {{"METADATA_BLOCK_PICTURE", Base64(PictureBody(cover))},
                                                {"COVERART", Base64("GIF")},
                                                {"TRACKNUMBER", "abc"},
                                                {"LYRICS", "la"}}}))}});

  WriteSeeds(root, "command_line",
             {{"plain", "korven a.wav"},
              {"target", "korven \"my song.flac\" \"out dir/x.mp3\""},
              {"cbr", "korven /cbr256 /q0 /crc /strict1 /sr48000 /stereo *.wav /s"},
              {"vbr", "korven /vbr /vq2 /range96,256 /ai /ao /kif /j4 a.wav"},
              {"abr", "korven /abr192 /nologo /mono \"a.wav;b.flac\" b.mp3"},
              {"bad", "korven /j0 /range320,8 /q10 /x a.wav b.wav c.wav"}});

  // A tag whose first frame is a record, as a folder target's MP3 begins.
  SourceRecord record;
  record.path = String(u"Artist/Album; 1/01 Caf\u00e9.flac");
  record.audio = "md5:0123456789abcdef0123456789abcdef";
  record.tags = "00ff00ff00ff00ff";
  record.settings = "cbr320-q0-joint-crc0-iso0-sr0";
  record.size = 1234;
  record.time = 1700000000000000000;
  const std::string text = RecordText(record);
  // The body of a TXXX frame: a zero byte for the Latin-1 encoding, the description, a NUL that
  // ends it, then the value. Starting from a std::string makes each + append, the NUL included.
  std::string frame = std::string(1, '\0') + kRecordDescription + '\0' + text;
  const uint32_t size = static_cast<uint32_t>(frame.size());
  std::string tag = "ID3";
  // Version 4, revision 0, no flags. The braces make a string of three chars; a plain literal
  // would end at its first NUL.
  tag += std::string{4, 0, 0};
  // The tag's size leaves out its own 10-byte header but counts the frame's: 4 bytes of name, 4 of
  // size, 2 of flags.
  const uint32_t tagSize = size + 10;
  // Seven bits go into each byte, highest first, so that the top bit stays clear: 300 becomes 0,
  // 0, 2, 44, as 2 * 128 + 44 = 300.
  for (int shift : {21, 14, 7, 0}) tag.push_back(static_cast<char>((tagSize >> shift) & 0x7F));
  tag += "TXXX";
  // ID3v2.4 writes frame sizes in the same seven-bit form; version 3 would take a plain 32-bit
  // number here.
  for (int shift : {21, 14, 7, 0}) tag.push_back(static_cast<char>((size >> shift) & 0x7F));
  tag += std::string(2, '\0') + frame;
  WriteSeeds(root, "source_record",
             {{"record.mp3", tag},
              {"tagged.flac", FlacBytes({.frames = 300,
                                         .comments = {{"TITLE", "Seed"}},
                                         .pictures = {{.type = 3, .data = "png"}}})},
              {"plain.wav", WavBytes({.frames = 64})}});

  WriteSeeds(root, "file_spec",
             {{"wildcards", "*.wav;*.flac"},
              {"subfolders", "*.wav /s"},
              {"folder_part", "sub\\*.wav;e.wav"},
              {"quoted", "\"Other Folder/g h.wav\";a.wav;a.wav"},
              {"lines", "a.wav\r\nsub/*\r\nx.wav/i.wav /s\r\n"},
              {"missing", "nothing.wav;no*.flac;sub/"}});

  // The first byte is the number of shares (modulo 5), the rest a list over the same tree.
  WriteSeeds(root, "source_list",
             {{"lines", WithNul("\0") + "a.wav\nsub/e.wav\nmissing.wav\na.wav\n"},
              {"crlf_shares", "\3a.wav\r\nB.WAV\r\n\r\nc.flac\r\nsub/deeper/f.Flac"},
              {"nul_shares", WithNul("\4a.wav\0./sub/../B.WAV\0Other Folder/g h.wav\0")},
              {"odd_bytes", "\2caf\xE9.wav\n/absolute/none.wav\nx.wav/i.wav\n"}});

  // A list entry, then after a NUL the folder the run lists from.
  WriteSeeds(root, "folder_target",
             {{"below", WithNul("Artist/Album/01 Song.flac\0/music")},
              {"absolute_elsewhere", WithNul("/other/place/a.wav\0/music")},
              {"dots", WithNul("../../etc/./x.wav\0/music/lib/..")},
              {"root", WithNul("a.wav\0/")},
              {"no_folder", "just a name.wav"}});
}

TEST(FuzzSeeds, WritesTheAnalysisCorpus) {
  const char* root = std::getenv("KORVEN_FUZZ_SEEDS");
  if (root == nullptr) GTEST_SKIP() << "KORVEN_FUZZ_SEEDS is not set";
  using namespace analysis_test;
  const std::string cbr = EncodeMp3(
      {.sampleRate = 22050, .mode = kMonoMode, .kbps = 32, .infoFrame = false, .seconds = 0.3});
  const std::string vbr = EncodeMp3({.vbr = true, .seconds = 0.3});
  // ID3v2 stands at the front, and ID3v1 must be the last 128 bytes, where readers look for it. In
  // the Lyrics3v2 content, LYR is the field, 00002 its length and "la" its text.
  const std::string tagged = Id3v2Tag(3, 0, 20) + cbr + ApeTag(true) + Lyrics3v1Tag("la") +
                             Lyrics3v2Tag("LYR00002la") + Id3v1Tag({.title = "Seed", .genre = 17});
  Seeds files = {{"cbr.mp3", cbr}, {"vbr_xing_lame.mp3", vbr}, {"all_tags.mp3", tagged}};
  // The audit's fixtures: each fault kind and valid layout.
  for (const audit_test::AuditFixture& fixture : audit_test::AuditFixtures()) {
    // The prefix keeps a fixture's name from replacing one of the three files above.
    files.emplace_back("audit_" + fixture.name + ".mp3", fixture.bytes);
  }
  WriteSeeds(root, "analyze_file", files);
  // The JSON record's inputs: a path's length, the path, the file.
  const auto withPath = [](const std::string& path, const std::string& file) {
    // The length is one byte, so a path may have at most 255: "lib/a.mp3" gives 9, while 256
    // characters would give 0 and make the path part of the file.
    return std::string(1, static_cast<char>(path.size())) + path + file;
  };
  // 0xE9 is an accented e in Latin-1 but no complete UTF-8 sequence, and genre 200 lies far past
  // the 80 names of the original ID3v1 list.
  const std::string latin1 = Id3v2Tag(3, 0, 20) + cbr + Id3v1Tag({.title = "Caf\xE9", .genre = 200});
  // The second path holds what JSON text cannot take as it is: 0xFF, which UTF-8 never uses, a
  // control character, a quote and a backslash.
  WriteSeeds(root, "json_record",
             {{"plain_path.bin", withPath("lib/a.mp3", cbr)},
              {"odd_bytes_path.bin", withPath("a\xFF\x01%\"\\b.mp3", vbr)},
              {"latin1_tags.bin", withPath("t.mp3", latin1)}});
}

}  // namespace
