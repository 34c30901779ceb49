/*
 * Runs the program over pipes in one call: start, feed the input, collect results.
 */
#include "tests/korven_process.h"

KorvenResult RunKorven(const std::vector<std::string>& args, const std::string& input,
                       const std::filesystem::path& cwd) {
  KorvenProcess process(args, KorvenProcess::Mode::kPipes, cwd);
  process.Write(input);
  return process.Finish();
}
