#include "core/fatal.h"

#include <gtest/gtest.h>
#include "tests/system_helpers.h"

#include <cstdio>
#include <new>
#include <string>

#include "core/string.h"

namespace {

using testing::ExitedWithCode;

// The hooks write what they received between brackets, so a death test can match it whole.
void PrintHookA(const char* message) {
  std::fprintf(stderr, "[A:%s]", message);
}

void PrintHookW(const char16_t* message) {
  String narrow;
  ToCodePage(message, kToTerminator, narrow, kCodePageUtf8, nullptr, false);
  std::fprintf(stderr, "[W:%s]", narrow.TextA());
}

void ReenteringHook(const char* message) {
  std::fprintf(stderr, "[A:%s]", message);
  FatalExitA("second");
}

// A regular expression that matches text literally.
std::string Literal(const std::string& text) {
  std::string re;
  for (char c : text) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) re += '\\';
    re += c;
  }
  return re;
}

// Each pattern is appended to one std::string: "^" + a temporary string sets off GCC 12's
// false -Wrestrict and -Wstringop-overflow warnings inside libstdc++ at -O3.
std::string Shown(const std::string& kind, const std::string& text) {
  std::string shown = "[";
  shown.append(kind).append(":").append(text).append("]");
  std::string pattern = "^";
  pattern.append(Literal(shown)).append("$");
  return pattern;
}

TEST(FatalExit, ShowsTheMessageOnceThroughTheHookAndExitsWithOne) {
  EXPECT_EXIT(
      {
        SetFatalHookA(PrintHookA);
        FatalExitA("Bad switch");
      },
      ExitedWithCode(1), Shown("A", "Bad switch"));
  EXPECT_EXIT(FatalExitA("nobody listens"), ExitedWithCode(1), "^$");
  EXPECT_EXIT(
      {
        SetFatalHookA(ReenteringHook);
        FatalExitA("first");
      },
      ExitedWithCode(1), Shown("A", "first"));
}

TEST(FatalExit, SixteenBitMessages) {
  SKIP_ON_WINDOWS(kAnsiText);
  EXPECT_EXIT(
      {
        SetFatalHookA(PrintHookA);
        SetFatalHookW(PrintHookW);
        FatalExitW(u"Datei \x00FC");
      },
      ExitedWithCode(1), Shown("W", "Datei \xC3\xBC"));
  // Without a 16-bit hook the text reaches the 8-bit hook in the ANSI code page.
  EXPECT_EXIT(
      {
        SetFatalHookA(PrintHookA);
        SetFatalHookW(nullptr);  // the console's start-up hook may be installed
        FatalExitW(u"\x00FC-\xD800-x");
      },
      ExitedWithCode(1), Shown("A", "\xC3\xBC-?-x"));
}

TEST(FatalExit, FormattedMessagesAreCutAt4095Characters) {
  SKIP_ON_WINDOWS(kSimpleRegex);
  std::string long8(5000, 'x');
  EXPECT_EXIT(
      {
        SetFatalHookA(PrintHookA);
        FatalExitFormatA("%s%d", long8.c_str(), 7);
      },
      ExitedWithCode(1), "^\\[A:x{4095}\\]$");
  std::u16string long16(5000, u'y');
  EXPECT_EXIT(
      {
        SetFatalHookW(PrintHookW);
        FatalExitFormatW(u"%d:%s", 12, long16.c_str());
      },
      ExitedWithCode(1), "^\\[W:12:y{4092}\\]$");
  EXPECT_EXIT(
      {
        SetFatalHookW(PrintHookW);
        FatalExitFormatW(u"%s / %c", u"wide", u'\x00FC');
      },
      ExitedWithCode(1), Shown("W", "wide / \xC3\xBC"));
}

TEST(FatalExit, InternalErrorsAndByteRef) {
  const std::string report = "Internal Fatal Error\r\nModule: vx_core\r\nLine: 20189";
  EXPECT_EXIT(
      {
        SetFatalHookA(PrintHookA);
        InternalFatalError("vx_core", 20189);
      },
      ExitedWithCode(1), Shown("A", report));
  EXPECT_EXIT(
      {
        SetFatalHookA(PrintHookA);
        String s("ab");
        s.ByteRef(2);
      },
      ExitedWithCode(1), Shown("A", report));
}

// The out-of-memory report for a request of size bytes, up to the stack dump, whose 80 words
// start with the two markers.
std::string OutOfMemoryReport(const std::string& size, const std::string& hex) {
  std::string shown = "[A:Out Of Memory.\r\nAdvice: Make sure the hard drive is not full.\r\n";
  shown.append("Requested size = ").append(size).append(" (0x").append(hex);
  shown.append(")\r\n\r\nStack contents:");
  std::string pattern = "^";
  pattern.append(Literal(shown));
  pattern.append("\r11223344 55667788( [0-9A-F]{8}){6}(\r[0-9A-F]{8}( [0-9A-F]{8}){7}){9}\\]$");
  return pattern;
}

void* FailingRealloc(void*, size_t) {
  return nullptr;
}

TEST(OutOfMemory, Report) {
  SKIP_ON_WINDOWS(kSimpleRegex);
  EXPECT_EXIT(
      {
        SetFatalHookA(PrintHookA);
        OutOfMemoryHandler(16);
      },
      ExitedWithCode(1), OutOfMemoryReport("16", "00000010"));
  EXPECT_EXIT(
      {
        SetFatalHookA(PrintHookA);
        RaiseOutOfMemory(1048576);
      },
      ExitedWithCode(1), OutOfMemoryReport("1048576", "00100000"));
  // The object allocator's handler is installed at start-up; it is not told the size.
  EXPECT_EXIT(
      {
        SetFatalHookA(PrintHookA);
        std::new_handler handler = std::get_new_handler();
        if (handler != nullptr) handler();
      },
      ExitedWithCode(1), OutOfMemoryReport("0", "00000000"));
  // A String that cannot grow ends here too, with the size of the buffer it asked for.
  EXPECT_EXIT(
      {
        SetFatalHookA(PrintHookA);
        SetReallocFunction(FailingRealloc);
        String s;
        s.SetLength(100);
      },
      ExitedWithCode(1), OutOfMemoryReport("140", "0000008C"));
}

// A releaser with a fixed amount of memory to give back, one piece per request.
class PieceReleaser : public MemoryReleaser {
 public:
  explicit PieceReleaser(int pieces) : pieces_(pieces) {}
  bool ReleaseMemory() override {
    ++asked;
    if (pieces_ == 0) return false;
    --pieces_;
    return true;
  }
  int asked = 0;

 private:
  int pieces_;
};

// Fails until the releasers have been asked failuresLeft times.
int failuresLeft = 0;
void* FlakyRealloc(void* block, size_t size) {
  if (failuresLeft > 0) {
    --failuresLeft;
    return nullptr;
  }
  return realloc(block, size);
}

TEST(OutOfMemory, TryReallocAsksTheReleasers) {
  ReallocFunction previous = SetReallocFunction(FlakyRealloc);
  {
    PieceReleaser a(2), b(0);
    failuresLeft = 2;
    void* block = TryRealloc(nullptr, 10);
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(a.asked, 2);
    EXPECT_EQ(b.asked, 2);
    free(block);
    String s("keep");
    failuresLeft = 5;  // more failures than memory to release
    EXPECT_EQ(s.TrySetLength(1000), nullptr);
    EXPECT_EQ(s.length, 4);
    EXPECT_STREQ(s.TextA(), "keep");
  }
  failuresLeft = 0;
  SetReallocFunction(previous);
}

TEST(OutOfMemory, ReallocOrDieRetriesWhileMemoryIsReleased) {
  SKIP_ON_WINDOWS(kSimpleRegex);
  ReallocFunction previous = SetReallocFunction(FlakyRealloc);
  {
    PieceReleaser a(3);
    failuresLeft = 3;
    void* block = ReallocOrDie(nullptr, 10);
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(a.asked, 3);
    free(block);
  }
  SetReallocFunction(previous);
  // Once nothing can be freed, the report ends the process.
  EXPECT_EXIT(
      {
        SetFatalHookA(PrintHookA);
        PieceReleaser a(1000);
        SetReallocFunction(FailingRealloc);
        ReallocOrDie(nullptr, 16);
      },
      ExitedWithCode(1), OutOfMemoryReport("16", "00000010"));
}

TEST(OutOfMemory, ReleasersAreAskedAtMost50000Times) {
  SKIP_ON_WINDOWS(kSimpleRegex);
  EXPECT_EXIT(
      {
        SetFatalHookA(PrintHookA);
        PieceReleaser a(0);
        for (int i = 0; i < 50000; ++i) ReleaseMemory();
        if (a.asked != 50000) FatalExitA("wrong count");
        PieceReleaser generous(1000);
        OutOfMemoryHandler(16);  // nobody is asked: straight to the report
      },
      ExitedWithCode(1), OutOfMemoryReport("16", "00000010"));
}

}  // namespace
