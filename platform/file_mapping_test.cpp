#include "platform/file_mapping.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace platform {
namespace {

// A file of pages bytes of 'x' in a fresh folder, open for reading.
struct PageFile {
  explicit PageFile(int pages) {
    char folder[] = "/tmp/file_mapping_XXXXXX";
    path = std::string(mkdtemp(folder)) + "/f";
    const int out = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    const std::string bytes(static_cast<size_t>(pages) * 4096, 'x');
    EXPECT_EQ(write(out, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(out);
    fd = ::open(path.c_str(), O_RDONLY);
  }
  ~PageFile() {
    ::close(fd);
    unlink(path.c_str());
    rmdir(path.substr(0, path.size() - 2).c_str());
  }
  std::string path;
  int fd = -1;
};

// A read past the end of a file shortened after mapping gives zeros and the mark; a fault in a
// range no reader guards (here a mapping of the same file not made through FileMapping) keeps
// its earlier handling: the default action, or a sanitizer's report and exit.
TEST(FileMapping, AShortenedFileFaultsOnlyWhereGuarded) {
  PageFile file(4);
  FileMapping mapping;
  const uint8_t* view = mapping.map(file.fd, 0, 4 * 4096);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view[3 * 4096], 'x');
  EXPECT_FALSE(mapping.faulted());
  ASSERT_EQ(truncate(file.path.c_str(), 4096), 0);
  EXPECT_EQ(view[4095], 'x');
  EXPECT_FALSE(mapping.faulted());
  EXPECT_EQ(view[2 * 4096 + 7], 0);
  EXPECT_TRUE(mapping.faulted());
  mapping.clearFault();
  EXPECT_EQ(view[3 * 4096], 0);
  EXPECT_TRUE(mapping.faulted());

  EXPECT_EXIT(
      {
        void* raw = mmap(nullptr, 4 * 4096, PROT_READ, MAP_PRIVATE, file.fd, 0);
        std::_Exit(static_cast<const volatile uint8_t*>(raw)[3 * 4096] == 0 ? 2 : 3);
      },
      [](int status) {
        // (The read returning would end the child with 2 or 3.)
        return WIFSIGNALED(status) ? WTERMSIG(status) == SIGBUS
                                   : WIFEXITED(status) && WEXITSTATUS(status) != 0 &&
                                         WEXITSTATUS(status) != 2 && WEXITSTATUS(status) != 3;
      },
      "");
  mapping.unmap();
}

}  // namespace
}  // namespace platform
#endif
