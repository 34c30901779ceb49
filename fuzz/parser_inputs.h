// One input of each parser fuzz target: the calls it makes and the properties it checks. The
// fuzz targets (fuzz/*_fuzzer.cpp) and the unit test that replays their kept findings
// (tests/fuzz_regressions_test.cpp) share them, so a finding replays exactly.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/folder_target.h"
#include "app/program_main.h"
#include "app/source_facts.h"
#include "app/source_record.h"
#include "core/progress_sink.h"
#include "encoder/encoder_engine.h"
#include "encoder/wave_source.h"
#include "files/file_ops.h"
#include "files/file_spec.h"
#include "files/memory_stream.h"
#include "files/path.h"
#include "files/path_text.h"
#include "files/source_list.h"
#include "flac/flac_to_wav.h"

namespace parser_inputs {

// The WAV reader on a memory buffer: the format query, the chunk search with the format
// record, and the delivery of the data chunk in reads of changing sizes. False when a
// property fails.
inline bool WaveSourceHolds(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return true;
  MemoryStream memory;
  memory.buffer().AssignA(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));

  WaveFormat format;
  WaveSource(memory).ReadFormat(format);

  WaveSource source(memory);
  if (source.SeekData(&format) != 0) return true;
  if (format.extraSize != 0) return false;  // a record handed out has no extra part
  // The sizes of the reads come from the input's bytes, so that the fuzzer varies them too.
  uint8_t buffer[4096];
  uint64_t delivered = 0;
  for (size_t i = 0;; ++i) {
    int32_t wanted = 1 + (size ? data[i % size] : 0) * 16;
    int32_t got = source.readSome(buffer, wanted);
    if (got < 0 || got > wanted) return false;
    if (got == 0) break;
    delivered += static_cast<uint64_t>(got);
  }
  // Only the data chunk's bytes, and never more than the buffer holds.
  return delivered <= source.DataSize() && delivered <= size;
}

// The FLAC conversion: the bytes become FOLDER/in.flac, decoded into its intermediate WAV
// file as the batch does, both removed afterwards. False when a failed decode left its
// intermediate file behind or a successful one made none.
inline bool FlacToWavHolds(const std::string& folder, const uint8_t* data, size_t size) {
  // Stops a stream after 64 Ki samples (a quarter megabyte of output): a few bytes of
  // constant subframes can stand for millions of samples, and writing them would only slow
  // the fuzzer.
  class Bounded : public ProgressSink {
   public:
    bool Report(int64_t currentSample, int64_t) override { return currentSample > (1 << 16); }
  };
  const std::string source = folder + "/in.flac";
  const std::string intermediate = folder + "/in.wav";
  FILE* file = std::fopen(source.c_str(), "wb");
  if (!file) return false;
  bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  std::fclose(file);
  if (!written) return false;

  FlacToWav converter;
  Bounded bounded;
  String target;
  bool decoded = converter.decode(PathFromUtf8(source.c_str()), target, String(), &bounded);
  bool made = access(intermediate.c_str(), F_OK) == 0;
  unlink(intermediate.c_str());
  unlink(source.c_str());
  return decoded == made;
}

// The command line: the bytes are a command line as UTF-8 text, cut into tokens, collected
// into switches and file arguments with the switch table, and checked as settings. The
// checks that fail end the process (or call its exit hook) with code 1 after a fatal message
// or -1 after the usage text.
inline void RunCommandLine(const uint8_t* data, size_t size) {
  if (size > 4096) return;
  String line;
  FromCodePage(reinterpret_cast<const char*>(data), static_cast<int32_t>(size), line,
               kCodePageUtf8);
  EncoderEngine engine("fuzz-no-library");
  String rest = CommandLineRest(line);
  CommandOptions options;
  CollectSwitches(rest, options);
  ApplySettings(options, engine);
  JobCount(options);
  if (!options.target.IsEmpty()) RefuseSourceAsTarget(options.target);
  int32_t first = 0, second = 0;
  ParseRange(line, first, second);
}

// The small tree the file specifications are expanded against, made in the empty folder tree.
inline bool MakeSourceTree(const std::string& tree) {
  for (const char* folder : {"/sub", "/sub/deeper", "/Other Folder", "/x.wav"})
#if defined(_WIN32)
    if (mkdir((tree + folder).c_str()) != 0) return false;
#else
    if (mkdir((tree + folder).c_str(), 0700) != 0) return false;
#endif
  for (const char* name : {"a.wav", "B.WAV", "c.flac", "d.mp3", "caf\xE9.wav", "sub/e.wav",
                           "sub/deeper/f.Flac", "Other Folder/g h.wav", "x.wav/i.wav"}) {
    FILE* file = std::fopen((tree + "/" + name).c_str(), "wb");
    if (!file) return false;
    std::fputs("x", file);
    std::fclose(file);
  }
  return true;
}

inline bool IsBlank(uint8_t c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// True when the file specification stays inside the tree: every "/" is inside a relative path or
// a " /s" suffix, and nothing names the environment, the home folder or a parent folder. An
// absolute piece is looked up from the root (as the program does), so a "/" after a blank is
// taken only as the " /s" at the end of a line or of a piece that names something other than
// a folder ("a/ /s;b" would make the piece "/s").
inline bool StaysInside(const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    uint8_t c = data[i];
    if (c == '%' || c == '~' || c == 0) return false;
    if (c == '.' && i + 1 < size && data[i + 1] == '.') return false;
    if (c != '/') continue;
    if (i == 0) return false;
    uint8_t before = data[i - 1];
    if (before == ';' || before == '"') return false;
    if (!IsBlank(before)) continue;
    if (i + 1 == size || (data[i + 1] != 's' && data[i + 1] != 'S')) return false;
    size_t after = i + 2;
    while (after < size && (data[after] == ' ' || data[after] == '\t')) ++after;
    if (after < size && data[after] != '\n' && data[after] != '\r' && data[after] != ';')
      return false;
    size_t j = i - 1;
    while (j > 0 && (data[j] == ' ' || data[j] == '\t')) --j;
    uint8_t named = data[j];
    if (IsBlank(named) || named == ';' || named == '/' || named == '"') return false;
  }
  return true;
}

// The file-specification expander: the bytes are a file specification as UTF-8 text (lines and
// ";" pieces, a shared folder part, wildcards, " /s"), expanded against the tree, which is
// both the default and the current folder (a folder part that cannot be made absolute is
// read from the current one). False when a name found is not a file of the tree.
inline bool FileSpecHolds(const std::string& tree, const uint8_t* data, size_t size) {
  if (size > 1024 || !StaysInside(data, size)) return true;
  String spec = PathFromUtf8(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
  FileNameList files;
  String problems;
  ExpandFileSpec(spec, files, PathFromUtf8(tree.c_str()), problems);
  for (int32_t i = 0; i < files.count; ++i) {
    String path = PathUtf8(files.GetAt(i));
    if (path.length < static_cast<int32_t>(tree.size()) ||
        std::string(path.TextA(), tree.size()) != tree)
      return false;
  }
  return true;
}

// The source-list reader: the first byte chooses the number of shares (0 to 4), the rest is a
// list, read from the small source tree as its base folder. False when a file is taken
// twice, is missing, or falls outside its share; when the runs of the shares do not take
// exactly the files of the whole list between them; or when the same entries written with
// CR LF instead of LF, or with NUL bytes instead of line ends, give other files.
inline bool SourceListHolds(const std::string& tree, const uint8_t* data, size_t size) {
  if (size == 0 || size > 4096) return true;
  const int32_t shares = data[0] % 5;
  const std::string list(reinterpret_cast<const char*>(data) + 1, size - 1);
  const String base = PathFromUtf8(tree.c_str());
  auto read = [&](const std::string& bytes, SourceShare share, String& problems) {
    FileNameList files;
    ReadSourceList(bytes, base, share, files, problems);
    std::vector<std::u16string> paths;
    for (int32_t i = 0; i < files.count; ++i)
      paths.emplace_back(files.GetAt(i).TextW(), files.GetAt(i).CountW());
    return paths;
  };
  String problems;
  const std::vector<std::u16string> all = read(list, SourceShare(), problems);
  std::vector<std::u16string> sorted = all;
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return false;
  for (const std::u16string& path : all)
    if (!FileExistsW(String(path.c_str())) && !FolderExists(String(path.c_str()))) return false;
  if (shares >= 2) {
    std::vector<std::u16string> joined;
    for (int32_t k = 0; k < shares; ++k) {
      String unused;
      for (const std::u16string& path : read(list, SourceShare{k, shares}, unused)) {
        if (!InShare(String(path.c_str()), base, SourceShare{k, shares})) return false;
        joined.push_back(path);
      }
    }
    std::sort(joined.begin(), joined.end());
    if (joined != sorted) return false;
  }
  if (list.find('\0') != std::string::npos) return true;
  // The same entries with other separators: each line ended with CR LF (the reader takes one
  // CR off a line, so a line that ends with CR already keeps its form), and the entries, each
  // line without that CR, each ended by a NUL byte.
  std::string crlf, nul;
  for (size_t i = 0; i < list.size(); ++i) {
    const bool lineEnd = list[i] == '\n';
    const bool endsWithCr = i > 0 && list[i - 1] == '\r';
    if (lineEnd && !endsWithCr) crlf += '\r';
    crlf += list[i];
    if (lineEnd && endsWithCr) nul.pop_back();
    nul += lineEnd ? '\0' : list[i];
  }
  // The last entry ends the same way, with a NUL that makes it a NUL list (an empty entry is
  // passed over).
  if (!list.empty() && list.back() != '\n') {
    if (nul.back() == '\r') nul.pop_back();
    nul += '\0';
  }
  String crlfProblems, nulProblems;
  if (read(crlf, SourceShare(), crlfProblems) != all || !crlfProblems.Equals(problems))
    return false;
  return read(nul, SourceShare(), nulProblems) == all;
}

// The folder-target mapping: the bytes up to the first NUL (or all of them) are a list entry,
// the rest the folder the run lists from, both taken as /list takes them (a relative folder
// from the root); the MP3 of the source in the folder target /fuzz-target/lib must lie inside
// that folder, below it. False when it does not. A path without a name (the root) is no
// source.
inline bool FolderTargetHolds(const uint8_t* data, size_t size) {
  if (size > 4096) return true;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const size_t nul = bytes.find('\0');
  const std::string entry = bytes.substr(0, nul);
  const std::string folderText = nul == std::string::npos ? std::string() : bytes.substr(nul + 1);
  // No name of the file system holds a NUL.
  if (folderText.find('\0') != std::string::npos) return true;
  const String root(u"/");
  const String folder =
      ResolveListEntry(PathFromUtf8(folderText.data(), static_cast<int32_t>(folderText.size())),
                       root);
  const String source =
      ResolveListEntry(PathFromUtf8(entry.data(), static_cast<int32_t>(entry.size())), folder);
  const String target = TargetFolderOf(String(u"/fuzz-target/lib/"));
  if (!target.Equals(String(u"/fuzz-target/lib"))) return false;
  // Only a path with a name can be a source (the list reader passes over empty entries).
  if (NameOf(source).IsEmpty()) return true;
  String mp3 = MirroredTargetPath(source, folder, target);
  const String prefix(u"/fuzz-target/lib/");
  if (!mp3.StartsWithW(prefix.TextW(), prefix.CountW())) return false;
  // Nothing below the prefix leads out of it again.
  String normal = mp3;
  NormalizeDots(normal);
  return normal.StartsWithW(prefix.TextW(), prefix.CountW()) && normal.CountW() > prefix.CountW();
}

// The source record read from an MP3 file's first bytes, and the facts of a FLAC and of a WAV
// source read from the same bytes. A record read must be one that its own text gives back
// exactly, with a path that stays below its folder; the facts must hold an identity of their
// form. False when a property fails.
inline bool SourceRecordHolds(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return true;
  SourceRecord record;
  if (ReadRecordFrom(data, size, record)) {
    SourceRecord again;
    if (!ParseRecord(RecordText(record), again) || !(again == record)) return false;
    // Every name of the path is one of its own: none empty, "." or "..", none a drive.
    if (IsAbsolutePath(record.path)) return false;
    const std::u16string path(record.path.TextW(), static_cast<size_t>(record.path.CountW()));
    const char16_t separator = SeparatorOf(kNativePathStyle);
    for (size_t start = 0;;) {
      const size_t end = std::min(path.find(separator, start), path.size());
      const std::u16string name = path.substr(start, end - start);
      if (name.empty() || name == u"." || name == u"..") return false;
      if (end == path.size()) break;
      start = end + 1;
    }
  }
  for (bool flac : {true, false}) {
    SourceFacts facts;
    if (!SourceFactsFrom(data, size, flac, /*withAudio=*/true, facts)) continue;
    const std::string& audio = facts.audio;
    const bool formed = audio.empty() || (audio.compare(0, 4, "md5:") == 0 && audio.size() == 36) ||
                        (audio.compare(0, 4, "pcm:") == 0 && audio.size() == 20);
    if (!formed || (!flac && audio.empty())) return false;
  }
  return true;
}

}  // namespace parser_inputs
