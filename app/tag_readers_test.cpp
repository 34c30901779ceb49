// The tags KORVEN writes as another tagging library reads them: Debian's python3-mutagen, the
// library most taggers are built on, through the real program.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/flac_files.h"
#include "tests/korven_process.h"
#include "tests/system_helpers.h"
#include "tests/temp_dir.h"

namespace {

constexpr const char* kPython = "/usr/bin/python3";

// Prints every frame of the ID3v2 tag as mutagen reads it (ID3v1 merged in, as it does by
// default), one "KEY=TEXT" line each in key order.
constexpr const char* kReader = R"(import sys
from mutagen.id3 import ID3
tags = ID3(sys.argv[1])
print("version=2.%d" % tags.version[1])
for key in sorted(tags.keys()):
    frame = tags[key]
    if key.startswith("APIC"):
        print("%s=%s %d %d" % (key, frame.mime, frame.type, len(frame.data)))
    elif key.startswith("UFID"):
        print("%s=%s" % (key, frame.data.decode()))
    elif key.startswith("USLT"):
        print("%s=%s" % (key, frame.text))
    else:
        print("%s=%s" % (key, "|".join(str(t) for t in frame.text)))
)";

bool HaveMutagen() {
  return std::system((std::string(kPython) + " -c 'import mutagen' >/dev/null 2>&1").c_str()) == 0;
}

std::string Output(const std::string& command) {
  std::string out;
#if !defined(_WIN32)
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
  pclose(pipe);
#else
  (void)command;
#endif
  return out;
}

TEST(TagReaders, MutagenReadsEveryFieldByTheTaggersConventions) {
  SKIP_ON_WINDOWS("Debian's python3-mutagen");
  if (!HaveMutagen()) GTEST_SKIP() << "python3-mutagen is not installed";
  ScopedTempDir dir;
  std::vector<std::pair<std::string, std::string>> comments = LibraryComments();
  comments.insert(comments.end(), {{"LYRICS", "la la la"},
                                   {"ACOUSTID_ID", "ac-1"},
                                   {"RELEASETYPE", "album"},
                                   {"ARTISTSORT", "Artist, First"},
                                   {"ALBUMARTISTSORT", "Artists, Various"},
                                   {"GENRE", "Krautrock Deluxe"},
                                   {"GENRE", "Other Stuff"}});
  dir.Write("a.flac", FlacBytes({.frames = 22050, .comments = comments,
                                 .pictures = LibraryPictures()}));
  std::string reader = dir.Write("read.py", kReader);
  // One comment frame (the ID3v1 tag merged in adds none), lyrics without a description, the
  // identifiers under the names other taggers match exactly, the sort frames, every genre.
  const std::string common =
      "APIC:=image/png 3 3008\n"
      "APIC:R\xC3\xBC" "ckseite \xE2\x9C\x93=image/jpeg 4 70004\n"
      "COMM::XXX=A comment\n"
      "TALB=The Album\n"
      "TBPM=120\n"
      "TCOM=\xC3\x89" "crivain \xCE\xA9\n";
  const std::string rest =
      "TDRC=1987-07-21\n"
      "TIT2=Caf\xC3\xA9 \xE2\x98\x95 l'\xC3\xA9t\xC3\xA9\n";
  const std::string more =
      "TPE2=Various Artists\n"
      "TPOS=1/2\n"
      "TPUB=The Label\n"
      "TRCK=3/12\n"
      "TSO2=Artists, Various\n"
      "TSOA=Album, The\n"
      "TSOP=Artist, First\n"
      "TSRC=USRC17607839\n"
      "TXXX:Acoustid Id=ac-1\n";
  const std::string identifiers =
      "TXXX:MYFIELD=free text\n"
      "TXXX:MusicBrainz Album Id=a8e9c3a4-0000-4000-8000-000000000001\n"
      "TXXX:MusicBrainz Album Type=album\n"
      "TXXX:MusicBrainz Artist Id=a8e9c3a4-0000-4000-8000-000000000002\n"
      "TXXX:REPLAYGAIN_ALBUM_GAIN=-7.10 dB\n"
      "TXXX:REPLAYGAIN_ALBUM_PEAK=0.999969\n"
      "TXXX:REPLAYGAIN_REFERENCE_LOUDNESS=89.0 dB\n"
      "TXXX:REPLAYGAIN_TRACK_GAIN=-6.50 dB\n"
      "TXXX:REPLAYGAIN_TRACK_PEAK=0.988525\n"
      "UFID:http://musicbrainz.org=a8e9c3a4-0000-4000-8000-000000000003\n"
      "USLT::XXX=la la la\n";
  // ID3v2.4 keeps several values as strings of their own.
  const std::string v24 = "version=2.4\n" + common +
                          "TCON=Jazz|Fusion|Krautrock Deluxe|Other Stuff\n" + rest +
                          "TMOO=Calm\nTPE1=First Artist|Second Artist\n" + more + identifiers;
  // ID3v2.3 joins them with "/" (the genres of the ID3v1 list stay numbers, which mutagen
  // names), and keeps the mood in a user text frame.
  const std::string v23 = "version=2.3\n" + common +
                          "TCON=Jazz|Fusion|Krautrock Deluxe/Other Stuff\n" + rest +
                          "TPE1=First Artist/Second Artist\n" + more + "TXXX:MOOD=Calm\n" +
                          identifiers;
  for (const auto& [option, expected] : {std::pair{"/id3v24", v24}, std::pair{"/id3v23", v23}}) {
    SCOPED_TRACE(option);
    std::vector<std::string> args = {"/nologo", "a.flac"};
    if (std::string(option) == "/id3v23") args.insert(args.begin(), option);
    ASSERT_EQ(RunKorven(args, "", dir.path()).exitCode, 0);
    EXPECT_EQ(Output(std::string(kPython) + " '" + reader + "' '" + dir.File("a.mp3") + "'"),
              expected);
  }
}

}  // namespace
