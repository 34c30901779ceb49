// The file-specification expander: the bytes are a specification as UTF-8 text (lines and ";"
// pieces, a shared folder part, wildcards, " /s"), expanded against a small tree made once in
// a temporary folder (the default folder; the current one stays, for the fuzzer's own paths). Specifications that could reach outside that tree (absolute paths, "..",
// environment references, "~") are passed over, so that no run walks the whole disk.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "files/file_spec.h"
#include "files/path_text.h"

namespace {

std::string tree;

void Touch(const std::string& name) {
  FILE* file = std::fopen((tree + "/" + name).c_str(), "wb");
  if (!file) abort();
  std::fputs("x", file);
  std::fclose(file);
}

bool IsBlank(uint8_t c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// True when every "/" is inside a relative path or the " /s" suffix.
bool StaysInside(const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    uint8_t c = data[i];
    if (c == '%' || c == '~' || c == 0) return false;
    if (c == '.' && i + 1 < size && data[i + 1] == '.') return false;
    if (c != '/') continue;
    if (i == 0) return false;
    uint8_t before = data[i - 1];
    if (before == ';' || before == '"') return false;
    if (IsBlank(before)) {
      // Only " /s" and " /S" at the end of a piece that names something: a piece that is
      // just "/s" names the root folder, which the next pieces would then share.
      bool suffix = i + 1 < size && (data[i + 1] == 's' || data[i + 1] == 'S') &&
                    (i + 2 == size || IsBlank(data[i + 2]) || data[i + 2] == ';');
      size_t j = i - 1;
      while (j > 0 && (data[j] == ' ' || data[j] == '\t')) --j;
      bool named = data[j] != ' ' && data[j] != '\t' && data[j] != ';' && data[j] != '\n' &&
                   data[j] != '\r';
      if (!suffix || !named) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char name[] = "/tmp/korven-spec-fuzz-XXXXXX";
  if (!mkdtemp(name)) abort();
  tree = name;
  for (const char* folder : {"/sub", "/sub/deeper", "/Other Folder", "/x.wav"})
    mkdir((tree + folder).c_str(), 0700);
  for (const char* file : {"a.wav", "B.WAV", "c.flac", "d.mp3", "caf\xE9.wav", "sub/e.wav",
                           "sub/deeper/f.Flac", "Other Folder/g h.wav", "x.wav/i.wav"})
    Touch(file);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1024 || !StaysInside(data, size)) return 0;
  String spec = PathFromUtf8(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
  FileNameList files;
  String problems;
  ExpandFileSpec(spec, files, PathFromUtf8(tree.c_str()), problems);
  // Every name found is a file of the tree.
  for (int32_t i = 0; i < files.count; ++i) {
    String path = PathUtf8(files.GetAt(i));
    if (path.length < static_cast<int32_t>(tree.size()) ||
        std::string(path.TextA(), tree.size()) != tree)
      __builtin_trap();
  }
  return 0;
}
