/*
 * Checks the naming, loading, symbol lookup and release of libraries. The first two tests expect
 * Linux file names and a Linux library, so they are skipped on Windows; the last covers the
 * failures that must come back as null.
 */
#include "platform/dynamic_library.h"

#include <gtest/gtest.h>
#include "tests/system_helpers.h"

// A trailing .dll in either case becomes .so and the rest keeps its case, so LAME_ENC.DLL gives
// LAME_ENC.so, while dll without its dot stays.
TEST(DynamicLibrary, MapsWindowsNames) {
  SKIP_ON_WINDOWS(kLinuxAdaptations);
  struct Case {
    const char* name;
    const char* file;
  } cases[] = {
      {"lame_enc.dll", "lame_enc.so"},
      {"LAME_ENC.DLL", "LAME_ENC.so"},
      {"/opt/x/engine.dll", "/opt/x/engine.so"},
      {"libm.so.6", "libm.so.6"},
      {"dll", "dll"},
      {".dll", ".so"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char out[64];
    ASSERT_TRUE(platform::LibraryFileName(c.name, out, sizeof(out)));
    EXPECT_STREQ(c.file, out);
  }
  char fits[12];  // "lame_enc.so" and its terminator
  // The terminator counts: eleven characters are refused at size 11 and fit at 12.
  EXPECT_FALSE(platform::LibraryFileName("lame_enc.dll", fits, sizeof(fits) - 1));
  EXPECT_TRUE(platform::LibraryFileName("lame_enc.dll", fits, sizeof(fits)));
}

TEST(DynamicLibrary, LoadsThroughStandardSearchAndResolves) {
  SKIP_ON_WINDOWS(kLinuxAdaptations);
  platform::LibraryHandle library = platform::LoadDynamicLibrary("libm.so.6");
  ASSERT_NE(nullptr, library);
  auto cosine = reinterpret_cast<double (*)(double)>(platform::LibrarySymbol(library, "cos"));
  ASSERT_NE(nullptr, cosine);
  EXPECT_EQ(1.0, cosine(0.0));
  EXPECT_EQ(nullptr, platform::LibrarySymbol(library, "no_such_symbol_here"));
  platform::FreeDynamicLibrary(library);
}

TEST(DynamicLibrary, MissingLibraryGivesNull) {
  EXPECT_EQ(nullptr, platform::LoadDynamicLibrary("no_such_library_korven.dll"));
  EXPECT_EQ(nullptr, platform::LoadDynamicLibrary("/no/such/folder/lame_enc.dll"));
  EXPECT_EQ(nullptr, platform::LoadDynamicLibrary(""));
  EXPECT_EQ(nullptr, platform::LibrarySymbol(nullptr, "cos"));
  // Freeing null must do nothing.
  platform::FreeDynamicLibrary(nullptr);
}
