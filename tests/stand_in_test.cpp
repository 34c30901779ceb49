// The stand-in engine builds for the adapter's tests each lack exactly one entry point.
#include <gtest/gtest.h>

#include <string>

#include "platform/dynamic_library.h"
#include "tests/system_helpers.h"

TEST(EngineStandIns, EachLacksExactlyItsEntryPoint) {
  const char* const kEntryPoints[] = {"beInitStream",  "beEncodeChunk", "beDeinitStream",
                                      "beCloseStream", "beVersion",     "beWriteVBRHeader",
                                      "beWriteInfoTag"};
  const struct {
    const char* file;
    const char* missing;  // null: the real library, complete
  } cases[] = {
      {"lame_enc", nullptr},
      {"lame_enc_no_infotag", "beWriteInfoTag"},
      {"lame_enc_no_version", "beVersion"},
      {"lame_enc_no_vbrheader", "beWriteVBRHeader"},
      {"lame_enc_no_init", "beInitStream"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.file);
    const std::string path = std::string(KORVEN_BIN_DIR) + "/" + test.file + kLibraryEnding;
    platform::LibraryHandle library = platform::LoadDynamicLibrary(path.c_str());
    // The lookups need a handle, so a library that does not load ends the whole test here.
    ASSERT_NE(library, nullptr);
    for (const char* name : kEntryPoints) {
      // The null check must come first, as a std::string cannot be compared with null. For
      // lame_enc_no_version only "beVersion" is expected to be absent.
      const bool expected = test.missing == nullptr || std::string(name) != test.missing;
      EXPECT_EQ(platform::LibrarySymbol(library, name) != nullptr, expected) << name;
    }
    platform::FreeDynamicLibrary(library);
  }
}
