// The inputs kept from findings of the fuzz targets (tests/fuzz_regressions/NAME): each
// goes through the same calls and checks as in its target, in a child process of its own
// (the command line's errors end the process), which must end normally, with the codes the
// program itself uses.
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "fuzz/analyze_file_input.h"
#include "fuzz/json_record_input.h"
#include "fuzz/parser_inputs.h"
#include "fuzz/tag_inputs.h"
#include "tests/system_helpers.h"
#include "tests/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using Check = std::function<bool(const uint8_t* data, size_t size)>;

#if !defined(_WIN32)
// Runs check on the bytes in a child process: its exit code (0 when the check holds, 3 when
// not, 1 or 255 when the program ended it), or -1000 - signal when it crashed.
int InChild(const Check& check, const std::string& bytes) {
  pid_t child = fork();
  if (child == 0) {
    // The program's messages and usage text are not part of the check.
    if (!freopen("/dev/null", "w", stdout)) _exit(3);
    _exit(check(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) ? 0 : 3);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1000 - WTERMSIG(status);
}
#endif

TEST(FuzzRegressions, ParserInputsAreHandledCleanly) {
  SKIP_ON_WINDOWS(kForkedChild);
#if !defined(_WIN32)
  ScopedTempDir work;
  const std::string folder = work.path().string();
  const struct {
    const char* target;
    Check check;
  } targets[] = {
      {"analyze_file", parser_inputs::AnalyzeFileHolds},
      {"json_record", parser_inputs::JsonRecordHolds},
      {"wave_source", parser_inputs::WaveSourceHolds},
      {"source_record", parser_inputs::SourceRecordHolds},
      {"flac_to_wav",
       [&](const uint8_t* data, size_t size) {
         return parser_inputs::FlacToWavHolds(folder, data, size);
       }},
      {"tag_transfer",
       [&](const uint8_t* data, size_t size) {
         return tag_inputs::TagTransferHolds(folder, data, size);
       }},
      {"command_line",
       [](const uint8_t* data, size_t size) {
         parser_inputs::RunCommandLine(data, size);
         return true;
       }},
      {"file_spec",
       [&](const uint8_t* data, size_t size) {
         // In the child only: the tree becomes its current folder.
         const std::string tree = folder + "/tree";
         fs::remove_all(tree);
         return fs::create_directory(tree) && parser_inputs::MakeSourceTree(tree) &&
                chdir(tree.c_str()) == 0 && parser_inputs::FileSpecHolds(tree, data, size);
       }},
      {"source_list",
       [&](const uint8_t* data, size_t size) {
         const std::string tree = folder + "/list-tree";
         fs::remove_all(tree);
         return fs::create_directory(tree) && parser_inputs::MakeSourceTree(tree) &&
                parser_inputs::SourceListHolds(tree, data, size);
       }},
      {"folder_target", parser_inputs::FolderTargetHolds},
  };
  for (const auto& [target, check] : targets) {
    const fs::path dir = fs::path(KORVEN_SOURCE_DIR) / "tests/fuzz_regressions" / target;
    if (!fs::is_directory(dir)) continue;
    for (const auto& entry : fs::directory_iterator(dir)) {
      SCOPED_TRACE(std::string(target) + "/" + entry.path().filename().string());
      int code = InChild(check, ScopedTempDir::Read(entry.path().string()));
      EXPECT_TRUE(code == 0 || code == 1 || code == 255) << "exit code " << code;
    }
  }
#endif
}

}  // namespace
