// The engine's own builds of LAME write every MP3 byte for byte as the engine on Debian's
// libmp3lame does: korven converts the same sources with the same switches through each.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "encoder/encoder_engine.h"
#include "tests/engine_test_support.h"
#include "tests/korven_process.h"
#include "tests/system_helpers.h"
#include "tests/temp_dir.h"
#include "tests/wav_writer.h"

namespace {

struct IdentityCase {
  std::string source;
  std::vector<std::string> switches;
};

// The cases of tests/engine_identity_cases.txt, which the Windows build's check shares.
std::vector<IdentityCase> Cases() {
  std::ifstream file(KORVEN_SOURCE_DIR "/tests/engine_identity_cases.txt");
  std::vector<IdentityCase> cases;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    IdentityCase c;
    words >> c.source;
    for (std::string word; words >> word;) c.switches.push_back(word);
    cases.push_back(c);
  }
  return cases;
}

// Three seconds of tone and noise (which makes VBR vary its rates) in the named shape.
std::string Source(const std::string& shape) {
  const uint32_t rate = shape == "stereo48k" ? 48000 : 44100;
  const std::vector<int16_t> stereo = engine_test::SineAndNoise(rate, 3.0);
  std::string data;
  if (shape == "mono") {
    for (size_t i = 0; i < stereo.size(); i += 2) data += Le16(uint16_t(stereo[i]));
    return riff_test::Wav(1, 1, rate, 16, data);
  }
  if (shape == "stereo8bit") {
    for (int16_t sample : stereo) data += char((sample >> 8) + 128);
    return riff_test::Wav(1, 2, rate, 8, data);
  }
  return riff_test::Wav(1, 2, rate, 16, Samples16(stereo));
}

// A folder holding a copy of korven with the engine library built as engine under the name
// lame_enc, and with the x86-64-v3 build beside it when asked for.
struct ProgramCopy {
  ScopedTempDir dir;
  std::string program;
  ProgramCopy(const std::string& engine, bool withV3) {
    const std::string bin = KORVEN_BIN_DIR;
    program = dir.File("korven");
    std::filesystem::copy_file(bin + "/korven", program);
    std::filesystem::copy_file(bin + "/" + engine + kLibraryEnding,
                               dir.File(std::string("lame_enc") + kLibraryEnding));
    if (withV3) {
      std::filesystem::copy_file(bin + "/lame_enc_v3" + kLibraryEnding,
                                 dir.File(std::string("lame_enc_v3") + kLibraryEnding));
    }
  }
  // The MP3 korven writes for the source with the switches.
  std::string Convert(const std::string& source, const std::vector<std::string>& switches) {
    std::vector<std::string> args = {"/nologo"};
    args.insert(args.end(), switches.begin(), switches.end());
    const std::string target = dir.File("out.mp3");
    std::filesystem::remove(target);
    args.push_back(source);
    args.push_back(target);
    KorvenProcess process(args, KorvenProcess::Mode::kPipes, "", program);
    const KorvenResult result = process.Finish();
    EXPECT_EQ(result.exitCode, 0) << result.out;
    return ScopedTempDir::Read(target);
  }
};

}  // namespace

TEST(EngineIdentity, EveryBuildWritesDebiansMp3s) {
  SKIP_ON_WINDOWS("Windows has no Debian libmp3lame (tests/windows_test.sh compares its MP3s "
                  "with the Linux build's)");
  ScopedTempDir sources;
  ProgramCopy debian("lame_enc_debian", false);
  ProgramCopy baseline("lame_enc", false);
  std::vector<ProgramCopy*> builds = {&baseline};
  // The x86-64-v3 build only where the processor runs it, and then the program picks it.
  std::unique_ptr<ProgramCopy> v3;
  if (ProcessorRunsX86_64V3()) {
    v3 = std::make_unique<ProgramCopy>("lame_enc", true);
    builds.push_back(v3.get());
  }
  const std::vector<IdentityCase> cases = Cases();
  ASSERT_GE(cases.size(), 10u);
  for (const IdentityCase& c : cases) {
    std::string switches;
    for (const std::string& s : c.switches) switches += " " + s;
    SCOPED_TRACE(c.source + switches);
    const std::string source = sources.File(c.source + ".wav");
    if (!std::filesystem::exists(source)) sources.Write(c.source + ".wav", Source(c.source));
    const std::string expected = debian.Convert(source, c.switches);
    ASSERT_GT(expected.size(), 1000u);
    for (size_t i = 0; i < builds.size(); ++i) {
      EXPECT_TRUE(builds[i]->Convert(source, c.switches) == expected)
          << (i == 0 ? "baseline" : "x86-64-v3") << " build differs";
    }
  }
}

// Where the processor runs x86-64-v3 code, the program loads that build of the engine.
TEST(EngineIdentity, ProgramLoadsTheBuildForItsProcessor) {
  SKIP_ON_WINDOWS("/proc/self/maps is Linux's");
  if (!ProcessorRunsX86_64V3()) GTEST_SKIP() << "the processor does not run x86-64-v3 code";
  EncoderEngine engine;
  ASSERT_EQ(engine.Load(), 0);
  std::ifstream maps("/proc/self/maps");
  const std::string text((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("/lame_enc_v3.so"), std::string::npos);
}
