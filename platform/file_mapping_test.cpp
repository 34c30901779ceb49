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
#include <thread>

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

// Another thread reads the view through a SharedRead of its own: a page past the end of the
// shortened file reads as zeros there and marks that guard alone. Dropped pages read again
// from the file.
TEST(FileMapping, AnotherThreadReadsThroughItsOwnGuard) {
  PageFile file(4);
  FileMapping mapping;
  const uint8_t* view = mapping.map(file.fd, 0, 4 * 4096);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view[3 * 4096], 'x');
  mapping.dropPages(100, 3 * 4096);  // pages 1 and 2 whole
  EXPECT_EQ(view[2 * 4096 + 5], 'x');
  ASSERT_EQ(truncate(file.path.c_str(), 4096), 0);
  bool faulted = false;
  uint8_t past = 1, before = 0;
  std::thread reader([&] {
    const FileMapping::SharedRead guard(mapping);
    before = view[4095];
    past = view[2 * 4096 + 7];
    faulted = guard.faulted();
  });
  reader.join();
  EXPECT_EQ(before, 'x');
  EXPECT_EQ(past, 0);
  EXPECT_TRUE(faulted);
  EXPECT_FALSE(mapping.faulted());
  mapping.unmap();
}

}  // namespace
}  // namespace platform
#endif
