/*
 * Checks how a command line is cut, rebuilt and read, mostly with tables of inputs and expected
 * texts. Process arguments go full circle: Block packs them, BuildCommandLine joins them,
 * CommandLineRest drops the program path and NextToken gives the others back. IsSwitch and several
 * String helpers change their text in place, so the table loops build a fresh String for each row.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fatal_output.h"
#include "tests/system_helpers.h"
#include "tests/text_helpers.h"

namespace {

// All tokens of a command line's rest.
std::vector<std::u16string> Tokens(const char16_t* rest) {
  String line(rest);
  std::vector<std::u16string> tokens;
  for (;;) {
    String token = NextToken(line);
    // An empty token marks the end of the line, since an empty quoted argument still comes back as
    // its two quotes and cannot stop the loop early.
    if (token.IsEmpty()) break;
    tokens.push_back(Text16(token));
  }
  EXPECT_TRUE(line.IsEmpty());
  return tokens;
}

// Arguments as the process receives them: each ended by a zero byte.
std::string Block(const std::vector<std::string>& arguments) {
  std::string block;
  // The added '\0' is a real character of the std::string, so an empty argument still takes one
  // byte and the block ends with a zero.
  for (const std::string& argument : arguments) block += argument + '\0';
  return block;
}

}  // namespace

TEST(CommandLine, CutsTokens) {
  struct Case {
    const char16_t* line;
    std::vector<std::u16string> tokens;
  };
  // Quotes group characters but stay in the token. In "x""y" the doubled quote inside the quoted
  // section becomes a single one, while in x""y the two quotes enclose an empty section and both
  // stay. A section left open, as in "a b, comes back closed.
  const Case cases[] = {
      {u"", {}},
      {u" \t\r\n ", {}},
      {u"a b", {u"a", u"b"}},
      {u"  /q5\t-NOLOGO\r\nx.wav  ", {u"/q5", u"-NOLOGO", u"x.wav"}},
      {u"a\"b c\"d e", {u"a\"b c\"d", u"e"}},
      {u"\"x\"\"y\"", {u"\"x\"y\""}},
      {u"\"C:\\My Music\\a.wav\" out", {u"\"C:\\My Music\\a.wav\"", u"out"}},
      {u"\"\"", {u"\"\""}},
      {u"\"a b", {u"\"a b\""}},
      {u"x\"\"y", {u"x\"\"y"}},
      {u"\"/q5\"", {u"\"/q5\""}},
      {u"a  b", {u"a", u"b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.line)));
    EXPECT_EQ(Tokens(c.line), c.tokens);
  }
}

// The first call removes a and the space that ended it, two of the four characters; the second
// space waits for the next call's TrimLeftW.
TEST(CommandLine, TokenConsumesOneWhitespace) {
  String rest(u"a  b");
  EXPECT_EQ(Text16(NextToken(rest)), u"a");
  EXPECT_EQ(Text16(rest), u" b");
}

TEST(CommandLine, RestDropsTheProgramPath) {
  struct Case {
    const char16_t* line;
    const char16_t* rest;
  };
  const Case cases[] = {
      {u"korven", u""},
      {u"korven   ", u""},
      {u"\"/opt/my apps/korven\"  /q5 \"a b.wav\"", u"/q5 \"a b.wav\""},
      {u"/usr/bin/korven x.wav", u"x.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.line)));
    EXPECT_EQ(Text16(CommandLineRest(String(c.line))), c.rest);
  }
}

// Every argument comes back as one token; a file argument is restored by TrimUnquoteW.
TEST(CommandLine, RebuiltFromArguments) {
  const std::vector<std::string> arguments = {
      "/usr/local/bin/korven", "/q5", "-nologo", "my song.wav", "", "say \"hi\"", "tab\there",
      "caf\xc3\xa9.wav",       "\"",  "a\"\"b"};
  const std::vector<std::u16string> expected = {
      u"/q5",       u"-nologo",       u"my song.wav", u"",      u"say \"hi\"",
      u"tab\there", u"caf\u00e9.wav", u"\"",          u"a\"\"b"};
  const std::string block = Block(arguments);
  const String line = BuildCommandLine(block.data(), static_cast<int32_t>(block.size()));
  // The lone double quote becomes four: two that enclose it and two for the doubled character.
  EXPECT_EQ(Text16(line),
            u"/usr/local/bin/korven /q5 -nologo \"my song.wav\" \"\" \"say \"\"hi\"\"\" "
            u"\"tab\there\" caf\u00e9.wav \"\"\"\" \"a\"\"\"\"b\"");
  String rest = CommandLineRest(line);
  for (const std::u16string& argument : expected) {
    SCOPED_TRACE(testing::PrintToString(argument));
    String token = NextToken(rest);
    // NextToken has already turned doubled quotes into single ones, so only the enclosing pair is
    // left to take off.
    token.TrimUnquoteW();
    EXPECT_EQ(Text16(token), argument);
  }
  EXPECT_TRUE(rest.IsEmpty());
}

TEST(CommandLine, ReadCommandLineDropsTheProgramPath) {
  // This test binary runs without arguments or with its own options only.
  const String rest = ReadCommandLine();
  EXPECT_TRUE(rest.IsEmpty() || rest.StartsWithW(u"--gtest"))
      << testing::PrintToString(Text16(rest));
}

TEST(CommandLine, IsSwitch) {
  SKIP_ON_WINDOWS(kLinuxAdaptations);
  struct Case {
    const char16_t* token;
    bool isSwitch;
    const char16_t* after;
  };
  // For "//" the scan from index 1 finds another slash and returns false before anything is
  // removed; -q/5 skips that scan because it starts with a dash, and loses the dash alone.
  const Case cases[] = {
      {u"/nologo", true, u"nologo"},
      {u"-NOLOGO", true, u"NOLOGO"},
      {u"/", true, u""},
      {u"-", false, u"-"},  // standard input, for /list
      {u"/range128,320", true, u"range128,320"},
      {u"/home/me/a.wav", false, u"/home/me/a.wav"},
      {u"//", false, u"//"},
      {u"-q/5", true, u"q/5"},
      {u"\"/q5\"", false, u"\"/q5\""},
      {u"a.wav", false, u"a.wav"},
      {u"", false, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.token)));
    String token(c.token);
    EXPECT_EQ(IsSwitch(token), c.isSwitch);
    EXPECT_EQ(Text16(token), c.after);
  }
}

TEST(CommandLine, SwitchNamesAndValues) {
  for (const char16_t* text : {u"-NOLOGO", u"/nologo", u"/NoLogo"}) {
    String token(text);
    ASSERT_TRUE(IsSwitch(token));
    EXPECT_TRUE(token.EqualsNoCaseW(u"nologo"));
    EXPECT_EQ(token.CompareNoCaseW(u"nologo"), 0);
  }
  struct Case {
    const char16_t* token;
    const char16_t* prefix;
    int32_t value;
  };
  // The number is read from what follows the prefix and ends at the first character that does not
  // fit: 7x gives 7, 44.1 gives 44. Without digits at the start the value is 0, so /Quality5, cut
  // to uality5 by the prefix q, reads as 0.
  const Case values[] = {{u"/q7x", u"q", 7}, {u"/q-1", u"q", -1},     {u"/q+3", u"q", 3},
                         {u"/q", u"q", 0},   {u"/Quality5", u"q", 0}, {u"/SR44.1", u"sr", 44}};
  for (const Case& c : values) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.token)));
    String token(c.token);
    ASSERT_TRUE(IsSwitch(token));
    ASSERT_TRUE(token.RemovePrefixNoCaseW(c.prefix));
    EXPECT_EQ(token.ToIntW(), c.value);
  }
  String strict(u"strict1");
  ASSERT_TRUE(strict.RemovePrefixNoCaseW(u"strict"));
  EXPECT_TRUE(strict.EqualsW(u"1"));
  EXPECT_FALSE(strict.EqualsW(u"0"));
  String other(u"stereo");
  EXPECT_FALSE(other.RemovePrefixNoCaseW(u"strict"));
  EXPECT_EQ(Text16(other), u"stereo");
}

TEST(CommandLine, ParseRange) {
  struct Case {
    const char16_t* value;
    bool ok;
    int32_t first;
    int32_t second;
  };
  const Case cases[] = {
      {u"128,320", true, 128, 320}, {u",320", true, 0, 320},   {u"128,320abc", true, 128, 320},
      {u"-5,+7", true, -5, 7},      {u"128;320", false, 0, 0}, {u"128,", false, 0, 0},
      {u"128", false, 0, 0},        {u"", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.value)));
    int32_t first = 0;
    int32_t second = 0;
    EXPECT_EQ(ParseRange(String(c.value), first, second), c.ok);
    if (c.ok) {
      EXPECT_EQ(first, c.first);
      EXPECT_EQ(second, c.second);
    }
  }
  // "/range 128,320" is cut at the space, so the value is empty.
  String rest(u"/range 128,320");
  // The token is /range alone; 128,320 stays behind in rest as a separate token.
  String token = NextToken(rest);
  ASSERT_TRUE(IsSwitch(token));
  ASSERT_TRUE(token.RemovePrefixNoCaseW(u"range"));
  int32_t first = 0;
  int32_t second = 0;
  EXPECT_FALSE(ParseRange(token, first, second));
}

TEST(CommandLine, TrimUnquoteCleansFileArguments) {
  struct Case {
    const char16_t* token;
    const char16_t* cleaned;
  };
  // The enclosing quotes go, and so do blanks just inside them; quotes further in stay. A lone
  // quote leaves an empty text.
  const Case cases[] = {
      {u"\"C:\\My Music\\a.wav\"", u"C:\\My Music\\a.wav"},
      {u"\"\"", u""},
      {u"\"", u""},
      {u"\" a.wav \"", u"a.wav"},
      {u"a\"b\"c", u"a\"b\"c"},
      {u"\"x\"y\"", u"x\"y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.token)));
    String token(c.token);
    token.TrimUnquoteW();
    EXPECT_EQ(Text16(token), c.cleaned);
  }
}

TEST(CommandLine, FatalReports) {
  SKIP_ON_WINDOWS(kForkedChild);
#if !defined(_WIN32)
  EXPECT_EQ(FatalOutput([] { InvalidSwitch(String(u"x")); }),
            "\r\nInvalid command line switch:\r\nx\r\n");
  EXPECT_EQ(FatalOutput([] { InvalidParameter(String(u"\"c.wav\"")); }),
            "\r\nInvalid command line parameter:\r\n\"c.wav\"\r\n");
  const std::u16string longToken(5000, u'k');
  const std::string shown = FatalOutput([&] { InvalidParameter(String(longToken.c_str())); });
  // The format buffer holds 4095 characters of message and the heading with its line break takes
  // 33, so 4062 of the 5000 remain. The closing line break is added by the hook after the cut.
  EXPECT_EQ(shown,
            "\r\nInvalid command line parameter:\r\n" + std::string(4095 - 33, 'k') + "\r\n");
#endif
}
