// file_spec_bench make FOLDER FILES: writes FILES empty files into a tree under FOLDER
//   (ten folders of ten subfolders, the files spread evenly, names in mixed case).
// file_spec_bench expand SPEC: expands the file specification SPEC and prints the number of
//   files, the number of problem lines and the CPU time of the expansion.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "files/file_spec.h"
#include "files/path_text.h"

namespace {

int Make(const std::filesystem::path& root, long files) {
  constexpr int kFolders = 100;
  for (int f = 0; f < kFolders; f++) {
    std::filesystem::path folder =
        root / ("Folder" + std::to_string(f / 10)) / ("sub" + std::to_string(f % 10));
    std::filesystem::create_directories(folder);
    for (long i = f; i < files; i += kFolders) {
      const char* ext = i % 3 ? ".wav" : ".WAV";
      std::ofstream(folder / ("Track " + std::to_string(i) + ext));
    }
  }
  return 0;
}

int Expand(const char* spec) {
  FileNameList files;
  String problems;
  String text = PathFromUtf8(spec);
  std::clock_t start = std::clock();
  ExpandFileSpec(text, files, String(), problems);
  double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  int lines = 0;
  for (int32_t i = 0; i < problems.CountW(); i++) lines += problems.CharAtW(i) == u'\n';
  printf("%d files, %d problem lines, %.3f s CPU\n", files.count, lines, seconds);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && strcmp(argv[1], "make") == 0) return Make(argv[2], atol(argv[3]));
  if (argc == 3 && strcmp(argv[1], "expand") == 0) return Expand(argv[2]);
  fprintf(stderr, "usage: file_spec_bench make FOLDER FILES | expand SPEC\n");
  return 2;
}
