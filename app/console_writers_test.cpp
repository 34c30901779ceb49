/*
 * Checks the console writers, key readers and fatal hooks against real outputs: a temporary file
 * for redirected output and a pseudo terminal for wrapping, key mode and echoed text. Most cases
 * write first and then compare the complete bytes that arrived, so an extra or lost line end shows
 * up. Stop requests are process-wide state, which the test that raises one clears again. The fatal
 * cases run in child processes, because the code under test ends its process.
 */
#include "app/console_writers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/fatal.h"
#include "tests/fatal_output.h"
#include "tests/pseudo_terminal.h"
#include "tests/system_helpers.h"
#include "tests/temp_dir.h"

namespace {

// 16-bit text with characters outside ASCII: e acute, the euro sign, a note outside the
// basic plane (a surrogate pair).
const char16_t kWide[] = u"h\u00e9\u20ac\U0001F3B5";
// The same four characters in 1, 2, 3 and 4 bytes; the surrogate pair has to become one sequence
// of four.
const char kWideUtf8[] = "h\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb5";

// Runs writes against a file standing in for redirected output.
class RedirectedOutput : public testing::Test {
 protected:
  std::string Output() { return ScopedTempDir::Read(path_); }

  // Members are built in this order and destroyed in reverse, so the directory exists before the
  // file is opened and outlives it.
  ScopedTempDir dir_;
  std::string path_ = dir_.File("out.txt");
  WriteFile file_{path_};
};

// Death tests here fork without re-running the binary, so that the child writes into the
// parent's terminal.
class FastDeathTest : public testing::Test {
 protected:
  // The style is a global flag of the test program, so the destructor sets "threadsafe" again for
  // the tests that follow.
  FastDeathTest() { GTEST_FLAG_SET(death_test_style, "fast"); }
  ~FastDeathTest() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

}  // namespace

TEST_F(RedirectedOutput, WritersSendPlainBytes) {
  // The expected bytes hold only where the ANSI code page is UTF-8.
  SKIP_ON_WINDOWS(kAnsiText);
  const int fd = file_.fd();
  WriteA("ab\xe9", fd);  // 8-bit text arrives byte for byte
  // This empty text and the counts 0 and -1 below must add nothing to the output.
  WriteA("", fd);
  WriteW(kWide, fd);
  WriteCountW(u"xyz", 2, fd);
  WriteCountW(u"xyz", 0, fd);
  WriteCountW(u"xyz", -1, fd);
  WriteLineW(u"", fd);
  WriteLineW(u"line", fd);
  const char16_t loneSurrogate[] = {u'a', 0xD800, u'b', 0};
  WriteW(loneSurrogate, fd);
  EXPECT_EQ(Output(), std::string("ab\xe9") + kWideUtf8 + "xy\r\nline\r\na?b");
}

TEST_F(RedirectedOutput, WrappedWritersDoNotWrapAFile) {
  SKIP_ON_WINDOWS(kAnsiText);
  // Far longer than a usual terminal line, so a wrap applied to a file by mistake would put breaks
  // into it.
  const std::string longText(300, 'w');
  const std::string words = "aaaa bbbb cccc dddd eeee";
  WriteWrappedA(words.c_str(), file_.fd());
  WriteWrappedA(longText.c_str(), file_.fd());
  WriteWrappedW(kWide, file_.fd());
  WriteWrappedW(u"", file_.fd());
  EXPECT_EQ(Output(), words + longText + kWideUtf8);
}

TEST_F(RedirectedOutput, StandardOutputWriters) {
  SKIP_ON_WINDOWS(kAnsiText);
  {
    // The writers below use the default handle, which leads to the file only while this object
    // lives.
    ScopedRedirect redirect(file_.fd());
    WriteListA("one ", "two", nullptr);
    WriteListW(u" \u00e9", u"", u"!", nullptr);
    PrintA("%d-%s|", 42, "x");
    // The number does not fit 32 bits, so it fails if the format reads a plain int.
    PrintW(u"%s %I64d %c|", u"\u20ac", static_cast<long long>(-5000000000), u'\u00e9');
    WriteA("|a");
    WriteW(u"|w");
  }
  EXPECT_EQ(Output(), "one two \xc3\xa9!42-x|\xe2\x82\xac -5000000000 \xc3\xa9||a|w");
}

TEST_F(RedirectedOutput, FormattedOutputIsCutAt4095) {
  SKIP_ON_WINDOWS(kAnsiText);
  // The buffer has 4096 places, one of them for the closing zero, so 4095 of the 5000 characters
  // remain.
  const std::string longA(5000, 'a');
  const std::u16string longW(5000, u'\u00e9');
  {
    ScopedRedirect redirect(file_.fd());
    PrintA("%s", longA.c_str());
    PrintWrappedA("%s", longA.c_str());
    PrintW(u"%s", longW.c_str());
  }
  std::string expected = longA.substr(0, 4095) + longA.substr(0, 4095);
  // The limit counts 16-bit units before conversion: 4095 of them become 8190 bytes here.
  for (int i = 0; i < 4095; ++i) expected += "\xc3\xa9";
  EXPECT_EQ(Output(), expected);
}

TEST(ConsoleTerminal, WritesTextAsUtf8) {
  SKIP_ON_WINDOWS(kPseudoTerminal);
#if !defined(_WIN32)
  PseudoTerminal terminal(80);
  WriteA("plain ", terminal.terminal());
  WriteW(kWide, terminal.terminal());
  WriteLineW(u"", terminal.terminal());
  EXPECT_EQ(terminal.TakeOutput(), std::string("plain ") + kWideUtf8 + "\r\n");
#endif
}

TEST(ConsoleTerminal, WrapsAtWidthMinusTwo) {
  SKIP_ON_WINDOWS(kPseudoTerminal);
#if !defined(_WIN32)
  // 20 columns leave 18 for text. Three words with their spaces take 15 and a fourth would end at
  // 19, so the break falls before "dddd", and the space ahead of it stays.
  PseudoTerminal terminal(20);
  WriteWrappedA("aaaa bbbb cccc dddd eeee", terminal.terminal());
  EXPECT_EQ(terminal.TakeOutput(), "aaaa bbbb cccc \r\ndddd eeee");
  // The first line is 15 characters but 31 bytes in UTF-8, so a wrap that counted bytes would
  // break earlier.
  WriteWrappedW(
      u"\u00e9\u00e9\u00e9\u00e9 \u20ac\u20ac\u20ac\u20ac \u00fc\u00fc\u00fc\u00fc "
      u"\u00e0\u00e0\u00e0\u00e0",
      terminal.terminal());
  EXPECT_EQ(terminal.TakeOutput(),
            "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9 \xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac "
            "\xc3\xbc\xc3\xbc\xc3\xbc\xc3\xbc \r\n\xc3\xa0\xc3\xa0\xc3\xa0\xc3\xa0");
#endif
}

TEST(ConsoleTerminal, NoWrapWithoutKnownWidth) {
  SKIP_ON_WINDOWS(kPseudoTerminal);
#if !defined(_WIN32)
  // A width of 0 makes the wrap limit -2, which must leave the 49 characters unbroken.
  PseudoTerminal terminal(0);
  const std::string text = "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj";
  WriteWrappedA(text.c_str(), terminal.terminal());
  EXPECT_EQ(terminal.TakeOutput(), text);
#endif
}

TEST(ConsoleKeys, ReadKeyFromTerminal) {
  SKIP_ON_WINDOWS(kPseudoTerminal);
#if !defined(_WIN32)
  PseudoTerminal terminal(80);
  const int in = terminal.terminal();
  EXPECT_EQ(ReadKey(in), 0u);
  terminal.Type("\x1b");  // typed while the terminal is in line mode
  EXPECT_EQ(ReadKey(in), kKeyEscape);
  // Four keys arrive at once: y, Ctrl+Y (code 25), Up and F1. Each ReadKey must take exactly one,
  // whole escape sequence included, and leave the rest for the next call.
  terminal.Type("y\x19\x1b[A\x1bOP");
  EXPECT_EQ(ReadKey(in), static_cast<uint32_t>('y'));
  EXPECT_EQ(ReadKey(in), KeyCtrl | 25);
  EXPECT_EQ(ReadKey(in), KeyVirtual | platform::kVkUp);
  EXPECT_EQ(ReadKey(in), KeyVirtual | platform::kVkF1);
  EXPECT_EQ(ReadKey(in), 0u);
  EXPECT_TRUE(terminal.LineMode());
  terminal.Type("\xc3\xa9");
  // Two typed bytes come back as one key, the character's code.
  EXPECT_EQ(WaitKey(in), 0xE9u);
  EXPECT_TRUE(terminal.LineMode());
#endif
}

TEST_F(RedirectedOutput, StopRequestIsEscape) {
  const std::string path = dir_.Write("in.txt", "y");
  FILE* input = std::fopen(path.c_str(), "rb");
  ASSERT_NE(input, nullptr);
  platform::RequestStop();  // as a stop signal does
  EXPECT_EQ(ReadKey(fileno(input)), kKeyEscape);
  EXPECT_EQ(WaitKey(fileno(input)), kKeyEscape);
  // Without this, later reads in the same process would give Escape too.
  platform::ClearStopRequest();
  EXPECT_EQ(ReadKey(fileno(input)), 0u);
  // The byte is still there, so neither call made during the stop request consumed it.
  EXPECT_EQ(WaitKey(fileno(input)), static_cast<uint32_t>('y'));
  std::fclose(input);
}

TEST_F(RedirectedOutput, KeysFromInputThatIsNoTerminal) {
  struct Case {
    std::string input;
    uint32_t waitKey;
  };
  const Case cases[] = {{"y", 'y'}, {"Y\n", 'Y'}, {"n", 'n'}, {"", kKeyEscape}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const std::string path = dir_.Write("in.txt", c.input);
    FILE* input = std::fopen(path.c_str(), "rb");
    ASSERT_NE(input, nullptr);
    // Returns at once and must not eat the byte that WaitKey reads next.
    EXPECT_EQ(ReadKey(fileno(input)), 0u);
    EXPECT_EQ(WaitKey(fileno(input)), c.waitKey);
    std::fclose(input);
  }
}

TEST(ConsoleFatal, HooksShowTheMessage) {
  SKIP_ON_WINDOWS(kForkedChild);
#if !defined(_WIN32)
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas below cannot capture anything.
    void (*fail)();
    std::string shown;
  };
  // Each expected text is a line end, the message, and a second line end unless the message closes
  // with CR or LF. The long case is cut to 4095 characters by the formatting, before the hook sees
  // it.
  const Case cases[] = {
      {"formatted wide",
       [] { FatalExitFormatW(u"Invalid command line switch:\r\n%s", u"x\u00e9"); },
       "\r\nInvalid command line switch:\r\nx\xc3\xa9\r\n"},
      {"ends with a line break", [] { FatalExitA("done\r\n"); }, "\r\ndone\r\n"},
      {"empty", [] { FatalExitA(""); }, "\r\n"},
      {"wide empty", [] { FatalExitW(u""); }, "\r\n"},
      {"wide with LF", [] { FatalExitW(u"a\n"); }, "\r\na\n"},
      {"formatted narrow", [] { FatalExitFormatA("The sample rate %d is not valid.", 22050); },
       "\r\nThe sample rate 22050 is not valid.\r\n"},
      {"long", [] { FatalExitFormatA("%s", std::string(5000, 'z').c_str()); },
       "\r\n" + std::string(4095, 'z') + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FatalOutput(c.fail), c.shown);
  }
#endif
}

TEST_F(FastDeathTest, FatalExitRestoresTheTerminal) {
  SKIP_ON_WINDOWS(kPseudoTerminal);
#if !defined(_WIN32)
  PseudoTerminal terminal(40);
  // The key mode object is still alive when the child exits, so its destructor never runs and only
  // the hook can restore the terminal. An abort, should key mode not be on, fails the check for
  // exit code 1.
  EXPECT_EXIT(
      {
        ScopedRedirect redirect(terminal.terminal());
        platform::ConsoleKeyMode keys(terminal.terminal());
        if (terminal.LineMode()) std::abort();
        FatalExitA("aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj");
      },
      testing::ExitedWithCode(1), "");
  EXPECT_TRUE(terminal.LineMode());
  // 40 columns wrap at 38: seven words with their spaces take 35, and the eighth would end at 39.
  EXPECT_EQ(terminal.TakeOutput(), "\r\naaaa bbbb cccc dddd eeee ffff gggg \r\nhhhh iiii jjjj\r\n");
#endif
}
