/*
 * Exercises String, one byte buffer that serves as both 8-bit and 16-bit text, through allocation,
 * editing, trimming, comparison and code page conversion. The fields length and capacity count
 * bytes, while positions and counts passed to the W methods are 16-bit units. Many expected
 * capacities are exact, so a change to the growth or shrink rules shows up here even when the text
 * stays right. Several cases pass a string's own buffer back to it, which requires the source to
 * be read correctly while the buffer is changed or replaced.
 */
#include "core/string.h"
#include "tests/system_helpers.h"
#include "tests/text_helpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The two zero bytes after the text, whatever happened before.
void ExpectTerminated(const String& s) {
  if (s.data == nullptr) return;
  // ASSERT leaves the helper on failure, so the two reads below cannot run past the buffer.
  ASSERT_GE(s.capacity, s.length + 2);
  EXPECT_EQ(s.data[s.length], 0);
  EXPECT_EQ(s.data[s.length + 1], 0);
}

TEST(String, DefaultIsEmptyAndHandsOutSharedEmptyTexts) {
  String s;
  EXPECT_EQ(s.data, nullptr);
  EXPECT_EQ(s.length, 0);
  EXPECT_EQ(s.capacity, 0);
  // These compare addresses, not contents: a string without a buffer returns the shared constants,
  // so callers get a readable pointer.
  EXPECT_EQ(s.TextA(), kEmptyTextA);
  EXPECT_EQ(s.TextW(), kEmptyTextW);
  EXPECT_EQ(s.CharAtW(0), 0);
  EXPECT_EQ(s.PointerAtA(0), nullptr);
  // The cast selects the 16-bit constructor, which a bare nullptr would not do clearly.
  String nullText(static_cast<const char16_t*>(nullptr), kToTerminator);
  EXPECT_EQ(nullText.data, nullptr);
}

TEST(String, SetLengthCapacityRule) {
  struct Case {
    int32_t n;
    int32_t capacity;
  };
  // The spare room depends on the length: 2 bytes up to 63, 40 from 64 to 16383, and 1024 from
  // 16384. So 63 gives 65, 64 gives 104 and 16384 gives 17408.
  const Case cases[] = {{1, 3}, {63, 65}, {64, 104}, {16383, 16423}, {16384, 17408}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    String s;
    s.SetLength(c.n);
    EXPECT_EQ(s.length, c.n);
    EXPECT_EQ(s.capacity, c.capacity);
    ExpectTerminated(s);
  }
  String s;
  s.SetLength(100);  // capacity 140
  s.SetLength(90);   // fits, and not more than 1024 spare: kept
  EXPECT_EQ(s.capacity, 140);
  s.SetLength(2000);  // 2040
  s.SetLength(1017);  // 1023 spare bytes: kept
  EXPECT_EQ(s.capacity, 2040);
  // 2040 - 1015 is 1025 spare bytes, one over the limit, so the buffer is sized anew as 1015 + 40
  // = 1055.
  s.SetLength(1015);  // more than 1024 spare: given back
  EXPECT_EQ(s.capacity, 1055);
  EXPECT_EQ(s.SetLength(0), nullptr);
  EXPECT_EQ(s.data, nullptr);
  EXPECT_EQ(s.capacity, 0);
}

TEST(String, GrowthByEditingRoughlyDoubles) {
  struct Case {
    int32_t grownTo;
    int32_t capacity;
  };
  // Growth takes twice the new length plus a margin that rises in steps: 15 gives 30 + 14 = 44,
  // 128 gives 256 + 48 = 304, 16383 gives 32766 + 96 and 16384 gives 32768 + 2048. Length 14 still
  // fits the first 16 bytes with its two zeros, so nothing is allocated.
  const Case cases[] = {{14, 16},     {15, 44},       {127, 268},    {128, 304},
                        {4095, 8238}, {16383, 32862}, {16384, 34816}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grownTo);
    String s;
    s.AppendA("x");  // 1 byte: 2 + 14
    EXPECT_EQ(s.capacity, 16);
    std::string more(static_cast<size_t>(c.grownTo - 1), 'y');
    s.AppendA(more.c_str());
    EXPECT_EQ(s.capacity, c.capacity);
    ExpectTerminated(s);
  }
}

TEST(String, RemovingAtTheEndKeepsTheBufferInTheMiddleGivesItBack) {
  std::string big(3000, 'a');
  String s(big.c_str());
  int32_t grown = s.capacity;
  // Dropping 2990 of 3000 bytes leaves far more than 1024 spare, yet the buffer stays, unlike with
  // SetLength.
  s.DropTailBytes(2990);
  EXPECT_EQ(s.capacity, grown);
  s.AssignA("short");  // assignment splices the whole string
  EXPECT_EQ(s.capacity, grown);
  EXPECT_EQ(Bytes(s), "short");

  String middle(big.c_str());
  middle.DeleteW(10, 1400);  // 2800 bytes from the middle
  EXPECT_EQ(middle.length, 200);
  // The 200 bytes left get the SetLength margin of 40.
  EXPECT_EQ(middle.capacity, 240);
  ExpectTerminated(middle);
}

TEST(String, ExactSizing) {
  String s("0123456789");
  s.SetExactLength(4);
  // Exact sizing leaves room for the text and its two zeros only, here 4 + 2.
  EXPECT_EQ(s.capacity, 6);
  EXPECT_EQ(Bytes(s), "0123");
  String t;
  t.AppendA("abc");
  t.AssignExact(s);
  EXPECT_EQ(t.capacity, 6);
  // The source lies in the buffer that is being replaced, so it has to be copied before the old
  // block goes.
  t.AssignExactA(t.data + 1, 2);  // its own text
  EXPECT_EQ(Bytes(t), "12");
  EXPECT_EQ(t.capacity, 4);
#if !defined(_WIN32)  // the ANSI code page is UTF-8 on Linux only
  String wide;
  ASSERT_TRUE(FromCodePage("h\xC3\xA9llo", kToTerminator, wide, kAnsiCodePage));
  // Five 16-bit units take 10 bytes, plus the two zeros.
  EXPECT_EQ(wide.capacity, 12);
#endif
}

TEST(String, TrySetLengthAndSpliceRefusals) {
  String s("abc");
  struct Case {
    int32_t pos, remove, insert;
  };
  // In order: a position before the text, one past its end at 3, a negative insert, an edit that
  // changes nothing, and a negative removal. A refusal must leave the text as it was.
  const Case refused[] = {{-1, 0, 1}, {4, 0, 1}, {0, 1, -1}, {1, 0, 0}, {1, -2, 0}};
  for (const Case& c : refused) {
    SCOPED_TRACE(testing::Message() << c.pos << "," << c.remove << "," << c.insert);
    EXPECT_FALSE(s.Splice(c.pos, c.remove, c.insert));
    EXPECT_EQ(Bytes(s), "abc");
  }
  EXPECT_TRUE(s.Splice(1, 100, 0));  // clamped to what follows
  EXPECT_EQ(Bytes(s), "a");
}

TEST(String, SelfReferencingArguments) {
  String s("hello world");
  s.AssignA(s.data + 6, 5);
  EXPECT_EQ(Bytes(s), "world");
  s.AppendA(s);
  EXPECT_EQ(Bytes(s), "worldworld");
  // The inserted text lies after the insertion point, in the part that the splice moves.
  s.AssignA("abcdef");
  // "b" gives way to "ef", read from offset 4. Opening the gap moves those bytes, so a plain copy
  // after the move would take the wrong ones.
  s.ReplaceBytes(1, 1, s.data + 4, 2);
  EXPECT_EQ(Bytes(s), "aefcdef");

  String w(u"abcd");
  w.InsertW(w.DataW() + 2, 0);
  EXPECT_EQ(Text16(w), u"cdabcd");
  // The arguments are "cd", "-" and the whole "cdabcd" as they stood before the call; text
  // appended on the way must not show up in the last one.
  w.AppendListW(w.DataW() + 4, u"-", w.DataW());
  EXPECT_EQ(Text16(w), u"cdabcdcd-cdabcd");
  String x("one");
  const char* list[] = {"<", x.data, ">", nullptr};
  // The list points into x itself, so the result has to be built before the old text of x is lost.
  // A null pointer ends the list.
  x.AssignConcatA(list);
  EXPECT_EQ(Bytes(x), "<one>");
}

TEST(String, SixteenBitOperationsIgnoreAnOddTrailingByte) {
  String s(u"ab");
  // The string now has 5 bytes: two whole units and one odd byte, which CountW leaves out.
  s.AppendA("z", 1);
  EXPECT_EQ(s.CountW(), 2);
  EXPECT_TRUE(s.EqualsW(u"ab"));
  EXPECT_EQ(s.CharAtW(2), 0);
  EXPECT_TRUE(s.EndsWithW(u"b"));
  EXPECT_EQ(s.TakeFirstCharW(), u'a');
  // Taking one unit removes 2 of the 5 bytes, and the odd byte stays in the string.
  EXPECT_EQ(s.length, 3);
}

TEST(String, AssignmentForms) {
  String s;
  // The bounded form stops at the zero or at the count, whichever comes first, so "def" is not
  // taken.
  s.AssignBoundedA("abc\0def", 7);
  EXPECT_EQ(Bytes(s), "abc");
  s.AssignBoundedA("abcdef", 2);
  EXPECT_EQ(Bytes(s), "ab");
  // A count of 0 gives the empty state without a buffer, not a buffer holding an empty text.
  s.AssignA("xyz", 0);
  EXPECT_EQ(s.data, nullptr);
  s.AssignSwappedW(u"\x4100\x4200");
  EXPECT_EQ(Text16(s), u"AB");
  s.AssignSwappedW(s.DataW(), s.CountW());  // in place
  EXPECT_EQ(Text16(s), u"\x4100\x4200");
  String wide(u"A\x0142\x00E9");
  // Narrowing keeps the low byte of each unit without any code page, so U+0142 becomes 0x42, which
  // is "B".
  s.NarrowFromW(wide);
  EXPECT_EQ(Bytes(s), "AB\xE9");
  // Widening adds a zero high byte, so E9 comes back as U+00E9, but the "B" cannot become U+0142
  // again.
  s.WidenInPlace();
  EXPECT_EQ(Text16(s), u"AB\x00E9");
  s.NarrowInPlace();
  EXPECT_EQ(Bytes(s), "AB\xE9");
  const char* list[] = {"ab", "", "cd", nullptr};
  String c;
  c.AssignConcatA(list);
  EXPECT_EQ(Bytes(c), "abcd");
  EXPECT_EQ(c.capacity, 1028);  // grown to the total plus 1,024
  // The smallest int is written as a difference because 2147483648 does not fit an int.
  c.AppendIntA(-2147483647 - 1);
  EXPECT_EQ(Bytes(c), "abcd-2147483648");

  String moved(u"text");
  String target("old");
  target.MoveFrom(moved);
  EXPECT_EQ(Text16(target), u"text");
  EXPECT_EQ(moved.data, nullptr);
  char* heap = static_cast<char*>(malloc(3));
  memcpy(heap, "xyz", 3);
  // The block is not freed here because Adopt takes it over. It has no terminator, so room for two
  // zeros is added and 3 bytes become a capacity of 5.
  target.Adopt(heap, 3);
  EXPECT_EQ(Bytes(target), "xyz");
  EXPECT_EQ(target.capacity, 5);
  ExpectTerminated(target);
}

TEST(String, InsertDeleteAndConditionalEdits) {
  String s("abcdef");
  // InsertA takes position, count to remove and text, and returns the number of bytes inserted; a
  // position past the end returns 0.
  EXPECT_EQ(s.InsertA(1, 2, "XYZ"), 3);
  EXPECT_EQ(Bytes(s), "aXYZdef");
  EXPECT_EQ(s.InsertA(8, 0, "X"), 0);

  String w(u"hello");
  // The 16-bit form takes the text first, then the position and the number of units to insert, and
  // removes nothing.
  EXPECT_TRUE(w.InsertW(u"XYZ", 1, 2));
  EXPECT_EQ(Text16(w), u"hXYello");
  // DeleteW, DropHeadW and DropTailW take units but return bytes, so two units give 4. Counts
  // beyond the end are cut to what is there.
  EXPECT_EQ(w.DeleteW(1, 2), 4);
  EXPECT_EQ(w.DeleteW(3, 100), 4);
  EXPECT_EQ(Text16(w), u"hel");
  EXPECT_EQ(w.DropHeadW(0), 0);
  EXPECT_EQ(w.DropHeadW(1), 2);
  EXPECT_EQ(w.DropTailW(5), 4);
  EXPECT_EQ(w.length, 0);

  String p("path");
  // The byte is added only if the text does not already begin with it.
  EXPECT_FALSE(p.PrependByteA('p'));
  EXPECT_TRUE(p.PrependByteA('|'));
  EXPECT_EQ(Bytes(p), "|path");
  EXPECT_TRUE(p.RemovePrefixA("|p"));
  EXPECT_FALSE(p.RemoveSuffixA("xx"));
  EXPECT_TRUE(p.RemoveSuffixA("th"));
  EXPECT_TRUE(p.RemoveLastByteA('a'));
  EXPECT_EQ(Bytes(p), "");
  // An empty string has no last byte; its terminator does not count as one.
  EXPECT_FALSE(p.RemoveLastByteA(0));

  String line;
  EXPECT_TRUE(line.AppendLineBreakA());
  EXPECT_FALSE(line.AppendLineBreakA());
  line.AssignA("x\n");
  // A lone line feed already counts as a line break, so nothing is added.
  EXPECT_FALSE(line.AppendLineBreakA());
  line.AssignA("x");
  EXPECT_TRUE(line.AppendLineBreakA());
  EXPECT_EQ(Bytes(line), "x\r\n");

  String f(u"-x");
  EXPECT_TRUE(f.RemoveFirstCharInW(u"/-"));
  EXPECT_FALSE(f.RemoveFirstCharInW(u"/-"));
  EXPECT_TRUE(f.RemoveLastCharW(u'x'));
  EXPECT_FALSE(f.RemoveLastCharW(u'x'));
}

TEST(String, RemoveSuffixAndPrefixIgnoringCase) {
  struct Case {
    const char16_t* text;
    const char16_t* suffix;
    bool removed;
    const char16_t* after;
  };
  // A suffix longer than the text and an empty suffix both return false and leave the text alone.
  // The third row folds case outside ASCII.
  const Case cases[] = {{u"x.wav", u".WAV", true, u"x"},
                        {u"wav", u".WAV", false, u"wav"},
                        {u"X.\x00C9", u".\x00E9", true, u"X"},
                        {u"x.wav", u"", false, u"x.wav"}};
  for (const Case& c : cases) {
    String s(c.text);
    EXPECT_EQ(s.RemoveSuffixNoCaseW(c.suffix), c.removed) << testing::PrintToString(Text16(s));
    EXPECT_EQ(Text16(s), c.after);
  }
  String s(u"/Range128");
  EXPECT_TRUE(s.RemovePrefixNoCaseW(u"/RANGE"));
  EXPECT_EQ(Text16(s), u"128");
  EXPECT_FALSE(s.RemoveSuffixW(u"2"));
  EXPECT_TRUE(s.RemoveSuffixW(u"28"));
  EXPECT_EQ(Text16(s), u"1");
}

TEST(String, StripQuotes) {
  struct Case {
    const char16_t* text;
    bool changed;
    const char16_t* after;
  };
  // A lone opening quote before other text stays, but a text that is just one quote becomes empty
  // and counts as changed.
  const Case cases[] = {{u"\"x\"", true, u"x"},
                        {u"\"x", false, u"\"x"},
                        {u"\"", true, u""},
                        {u"\"\"", true, u""},
                        {u"x", false, u"x"}};
  for (const Case& c : cases) {
    String s(c.text);
    EXPECT_EQ(s.StripQuotesW(u'"'), c.changed) << testing::PrintToString(Text16(s));
    EXPECT_EQ(Text16(s), c.after);
  }
  String path(u"  \" /a b/c.wav \"\t");
  // Blanks go outside the quotes, then the quotes, then the blanks that were inside them.
  path.TrimUnquoteW();
  EXPECT_EQ(Text16(path), u"/a b/c.wav");
}

TEST(String, TakeLine) {
  struct Case {
    const char16_t* text;
    const char16_t* line;
    const char16_t* rest;
  };
  // CR LF and LF CR each count as one break, while two equal characters are two, so "\n\n" leaves
  // one for the next call. A last line without a break is still returned with true.
  const Case cases[] = {{u"a\r\nb", u"a", u"b"},
                        {u"a\n\rb", u"a", u"b"},
                        {u"a\n\nb", u"a", u"\nb"},
                        {u"ab", u"ab", u""},
                        {u"\r\r", u"", u"\r"}};
  for (const Case& c : cases) {
    String s(c.text);
    String line("junk");
    EXPECT_TRUE(s.TakeLineW(line));
    EXPECT_EQ(Text16(line), c.line);
    EXPECT_EQ(Text16(s), c.rest);
  }
  String empty;
  String line("junk");
  // Only an empty string gives false, and the output is cleared then too, so a reading loop can
  // stop on the result.
  EXPECT_FALSE(empty.TakeLineW(line));
  EXPECT_EQ(line.length, 0);
}

TEST(String, TakeQuotedSplitAndTakeFirst) {
  String s(u"\"a\"\"b\" rest");
  // A doubled quote inside stands for one quote character; the closing quote is removed along with
  // the text.
  EXPECT_EQ(Text16(s.TakeQuotedW(u'"', 0)), u"a\"b");
  EXPECT_EQ(Text16(s), u" rest");
  EXPECT_EQ(Text16(s.TakeQuotedW(u'"', 0)), u"");  // no quote at the index: unchanged
  EXPECT_EQ(Text16(s), u" rest");
  String open(u"x\"unclosed");
  EXPECT_EQ(Text16(open.TakeQuotedW(u'"', 1)), u"unclosed");
  EXPECT_EQ(Text16(open), u"x");

  String list(u"a;b");
  String piece;
  EXPECT_TRUE(list.SplitAtCharW(piece, u';'));
  EXPECT_EQ(Text16(piece), u"a");
  EXPECT_EQ(Text16(list), u"b");
  // Without a separator the rest still moves into the piece although the result is false, so a
  // loop must handle the last piece after it ends.
  EXPECT_FALSE(list.SplitAtCharW(piece, u';'));
  EXPECT_EQ(Text16(piece), u"b");
  EXPECT_EQ(list.length, 0);
  EXPECT_EQ(list.TakeFirstCharW(), 0);
}

TEST(String, Extraction) {
  String s(u"0123456789");
  String out;
  // MidW takes the count before the position, and cuts 3 units at position 8 down to the two that
  // exist. ExtractW and KeepRangeW take the position first.
  EXPECT_TRUE(s.MidW(out, 3, 8));
  EXPECT_EQ(Text16(out), u"89");
  // A start at the length fails and clears the output.
  EXPECT_FALSE(s.MidW(out, 3, 10));
  EXPECT_EQ(out.data, nullptr);
  // A negative start becomes 0 without shortening the count.
  EXPECT_EQ(Text16(s.SubstringW(-2, 3)), u"012");
  EXPECT_TRUE(s.ExtractW(out, 2, 3));
  EXPECT_EQ(Text16(out), u"234");
  EXPECT_EQ(Text16(s), u"0156789");
  EXPECT_TRUE(s.MidW(s, 2, 1));  // into itself
  EXPECT_EQ(Text16(s), u"15");
  String a("abcdef");
  EXPECT_TRUE(a.KeepRangeA(2, 3));
  EXPECT_EQ(Bytes(a), "cde");
  ExpectTerminated(a);
  String w(u"abcdef");
  EXPECT_TRUE(w.KeepRangeW(4, 10));
  EXPECT_EQ(Text16(w), u"ef");
}

TEST(String, Trimming) {
  String a(" \t x y \r\n");
  EXPECT_EQ(a.TrimLeftA(), 3);
  EXPECT_EQ(a.TrimRightA(), 3);
  EXPECT_EQ(Bytes(a), "x y");
  // The argument is a set, not a prefix: "x" goes and the blank after it stops the trimming.
  EXPECT_EQ(a.TrimLeftA("xy"), 1);
  EXPECT_EQ(Bytes(a), " y");
  String w(u"--a--");
  // The trim methods return characters, so this is 2 and not 4.
  EXPECT_EQ(w.TrimLeftW(u"-"), 2);
  EXPECT_EQ(w.TrimRightW(u"-"), 2);
  EXPECT_EQ(Text16(w), u"a");
  EXPECT_EQ(w.TrimRightW(u"a"), 1);
  EXPECT_EQ(w.TrimRightW(u"a"), 0);
}

TEST(String, AccessAndSync) {
  String s("ab");
  EXPECT_EQ(s.ByteAtA(1), 'b');
  EXPECT_EQ(s.ByteAtA(2), 0);
  EXPECT_EQ(s.ByteAtA(-1), 0);
  EXPECT_EQ(s.PointerAtA(2), nullptr);
  EXPECT_EQ(s.ByteRef(1), s.data + 1);
  char buffer[4] = {'.', '.', '.', '.'};
  EXPECT_TRUE(s.CopyTo(buffer, 1));
  // CopyTo writes just the requested bytes and adds no terminator, as the untouched dots show.
  EXPECT_EQ(std::string(buffer, 4), "a...");
  EXPECT_FALSE(s.CopyTo(buffer, 0));

  String w;
  w.SetLength(20);  // foreign code writes a shorter terminated text
  w.DataW()[0] = u'h';
  w.DataW()[1] = u'i';
  w.DataW()[2] = 0;
  // The length was still 20 bytes; it is measured again up to the zero unit, and the result is in
  // units.
  EXPECT_EQ(w.SyncLengthW(), 2);
  EXPECT_EQ(Text16(w), u"hi");
  ExpectTerminated(w);
  String none;
  EXPECT_EQ(none.SyncLengthW(), 0);
}

TEST(String, CaseFoldingAndComparison) {
  String s(u"\x00C0\x00C9\x0178\x00D7");
  // The multiplication sign U+00D7 lies among the capital letters of Latin-1 but has no lower
  // case, so three of the four units change.
  EXPECT_EQ(s.ToLowerW(), 3);
  EXPECT_EQ(Text16(s), u"\x00E0\x00E9\x00FF\x00D7");
  EXPECT_EQ(ToUpperCharW(0xFF), 0x178);
  EXPECT_EQ(ToUpperCharW(0xF7), 0xF7);

  EXPECT_TRUE(String(u"ABC").EqualsNoCaseW(u"abc"));
  EXPECT_FALSE(String(u"ABC").EqualsNoCaseW(u"ABCD"));
  EXPECT_TRUE(String(u"\x00C9t\x00C9").EqualsNoCaseW(u"\x00E9T\x00E9"));
  // Equality goes by bytes, so 8-bit data with the same six bytes equals the 16-bit text.
  EXPECT_TRUE(String(u"abc").Equals(String("a\0b\0c\0", 6)));

  struct Case {
    const char16_t* string;
    const char16_t* text;
    int32_t count;
    int32_t result;
  };
  // The count limits the text argument: with 2, "abc" is longer than "AB" and gives 1. With 0 the
  // argument counts as empty, so "" is equal and "a" is greater.
  const Case cases[] = {
      {u"abc", u"ABC", kToTerminator, 0},
      {u"ab", u"ABC", kToTerminator, -1},
      {u"abc", u"AB", kToTerminator, 1},
      {u"abd", u"ABC", kToTerminator, 1},
      {u"abc", u"AB", 2, 1},
      {u"ab", u"AB", 5, 0},
      {u"ab", u"ABC", 2, -1},  // the character after count takes part
      {u"", u"x", 0, 0},
      {u"a", u"x", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count);
    EXPECT_EQ(String(c.string).CompareNoCaseW(c.text, c.count), c.result)
        << testing::PrintToString(Text16(String(c.string)));
  }
  EXPECT_EQ(String().CompareNoCaseW(u"x"), -1);

  String t(u"prefix.ext");
  EXPECT_TRUE(t.StartsWithW(u"pre"));
  EXPECT_TRUE(t.StartsWithW(u"prXX", 2));
  EXPECT_FALSE(t.StartsWithW(u""));
  EXPECT_TRUE(t.EndsWithW(u".ext"));
  EXPECT_FALSE(t.EndsWithW(u"longer prefix.ext"));
  EXPECT_TRUE(t.ContainsCharW(u'.'));
  EXPECT_TRUE(t.IsAsciiW());
  EXPECT_FALSE(String(u"\x0080").IsAsciiW());
  EXPECT_TRUE(String().IsAsciiW());
}

TEST(StringCodePage, FromCodePage) {
  // The expected texts rely on the ANSI code page being UTF-8.
  SKIP_ON_WINDOWS(kAnsiText);
  struct Case {
    const char* bytes;
    int32_t codePage;
    std::u16string text;
  };
  // With the ANSI page, bytes that are not valid UTF-8 are read one at a time as Windows-1252, so
  // a valid sequence and a stray byte can share a text. The explicit UTF-8 page gives U+FFFD for
  // them instead.
  const Case cases[] = {
      {"plain", kAnsiCodePage, u"plain"},
      {"\xC3\xA9t\xC3\xA9", kAnsiCodePage, u"\x00E9t\x00E9"},  // UTF-8
      {"\xE9t\xE9", kAnsiCodePage, u"\x00E9t\x00E9"},          // Latin-1 tag bytes
      {"\x80\x81\x9F", kAnsiCodePage, u"\x20AC\x0081\x0178"},  // Windows-1252
      {"\xC3\xA9\xE9", kAnsiCodePage, u"\x00E9\x00E9"},        // mixed
      {"\xED\xA0\x80", kAnsiCodePage, u"\x00ED\x00A0\x20AC"},  // encoded surrogate
      {"\xF0\x9F\x8E\xB5", kAnsiCodePage, u"\xD83C\xDFB5"},    // beyond the BMP
      {"\xE9x", kCodePageUtf8, u"\xFFFDx"},
      {"\x82", 437, u"\x00E9"},
      {"a\0b\0", kCodePageUtf16Le, u"ab"},
      {"\0a\0b", kCodePageUtf16Be, u"ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    // UTF-16 input holds zero bytes, so those rows need an explicit length of 4 bytes.
    int32_t bytes = c.codePage >= 1200 && c.codePage <= 1201 ? 4 : kToTerminator;
    String out("junk");
    EXPECT_TRUE(FromCodePage(c.bytes, bytes, out, c.codePage));
    EXPECT_EQ(Text16(out), c.text);
    EXPECT_EQ(out.capacity, out.length + 2);
  }
  String out("junk");
  EXPECT_TRUE(FromCodePage("", 0, out, kAnsiCodePage));
  EXPECT_EQ(out.data, nullptr);
  out.AssignA("junk");
  // An unknown code page fails and clears the output, so the old text cannot be taken for a
  // result.
  EXPECT_FALSE(FromCodePage("x", 1, out, 12345));
  EXPECT_EQ(out.data, nullptr);
}

TEST(StringCodePage, ToCodePage) {
  SKIP_ON_WINDOWS(kAnsiText);
  struct Case {
    std::u16string text;
    int32_t codePage;
    std::string bytes;
  };
  // A unit from the escaped range, such as U+DCE9, carries a byte in its low half, and only the
  // ANSI page reads it back: E9 becomes U+00E9. Other lone surrogates give "?" there, while the
  // explicit UTF-8 page writes U+FFFD for both kinds.
  const Case cases[] = {
      {u"\x00E9t\x00E9", kAnsiCodePage, "\xC3\xA9t\xC3\xA9"},
      {u"a\xD800z", kAnsiCodePage, "a?z"},  // lone surrogate
      {u"\xDC00", kAnsiCodePage, "?"},
      {u"\xD83C\xDFB5", kAnsiCodePage, "\xF0\x9F\x8E\xB5"},
      // An escaped byte of a file name shows as its Windows-1252 character.
      {u"caf\xDCE9 \xDC80", kAnsiCodePage, "caf\xC3\xA9 \xE2\x82\xAC"},
      {u"a\xD800", kCodePageUtf8, "a\xEF\xBF\xBD"},
      {u"\xDCE9", kCodePageUtf8, "\xEF\xBF\xBD"},
      {u"\x20AC\x00E9\x0142", 1252, "\x80\xE9?"},
      {u"\x00E9\x0142", 437, std::string("\x82?")},
      {u"ab", kCodePageUtf16Le, std::string("a\0b\0", 4)},
      {u"ab", kCodePageUtf16Be, std::string("\0a\0b", 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    String out;
    EXPECT_TRUE(ToCodePage(c.text.c_str(), kToTerminator, out, c.codePage, "?", false));
    EXPECT_EQ(Bytes(out), c.bytes);
    EXPECT_EQ(out.capacity, out.length + 2);
  }
  String self(u"\x00E9");
  // Source and output are the same string, so the result must be finished before it replaces the
  // text.
  EXPECT_TRUE(ToCodePage(self.DataW(), 1, self, kAnsiCodePage, "?", false));
  EXPECT_EQ(Bytes(self), "\xC3\xA9");
}

}  // namespace
