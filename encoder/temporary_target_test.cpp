// The temporary file beside the target: where it is made, its hidden state, and its commit.
#include "encoder/temporary_target.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "files/path.h"
#include "tests/temp_dir.h"
#include "tests/text_helpers.h"

// A target written with "/" is as good as one with the system's separator (on Windows both
// separate): the temporary file lies beside it, hidden while it is written, and the committed
// MP3 is a plain file.
TEST(TemporaryTarget, HiddenBesideTheTargetWithEitherSeparator) {
  for (const char* separator : {"/", kNativePathStyle == PathStyle::kWindows ? "\\" : "/"}) {
    SCOPED_TRACE(separator);
    ScopedTempDir dir;
    std::filesystem::create_directory(dir.path() / "sub");
    const std::string target = TextOfPath(dir.path()) + separator + "sub" + separator + "o.mp3";
    TemporaryTarget output;
    DiskFile file;
    ASSERT_TRUE(output.Create(W(target), file));
    const std::string temporary = U8(output.path());
    EXPECT_EQ(ScopedTempDir::Names(dir.path() / "sub"),
              (std::vector<std::string>{".o.mp3.partial.mp3"}));
    EXPECT_TRUE(ScopedTempDir::IsHidden(temporary));
    EXPECT_TRUE(file.write("mp3", 3));
    file.close();
    ASSERT_TRUE(output.Commit());
    EXPECT_EQ(ScopedTempDir::Names(dir.path() / "sub"), (std::vector<std::string>{"o.mp3"}));
    EXPECT_EQ(ScopedTempDir::Read(dir.File("sub/o.mp3")), "mp3");
    EXPECT_FALSE(ScopedTempDir::IsHidden(dir.File("sub/o.mp3")));
  }
}
