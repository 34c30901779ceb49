/*
 * Runs Vector through its edits and checks the order of the elements and, where it matters, how
 * they lie in the pointer array. The table tests build a fresh vector of one-letter strings for
 * each row, apply one edit and join the elements into a word, in which a default element shows as
 * an underscore. Rows are therefore independent and can be added in any order. The last two tests
 * use Vector<String> and Vector<int32_t> for the fatal bounds report and the sort comparisons.
 */
#include "core/vector.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "core/list.h"
#include "core/string.h"
#include "tests/collection_text.h"

namespace {

using Letters = Vector<std::string>;

// Appends one letter at a time, so the layout follows from the growth rule: "ABC" ends with start
// 0 and capacity 3, "ABCDEFG" with start 1 and capacity 10. Returning v keeps that layout, since a
// move takes over the pointer array, whereas a copy would lay it out anew.
Letters Make(const char* letters) {
  Letters v;
  for (const char* p = letters; *p; p++) v.AddCopy(std::string(1, *p));
  return v;
}

// Expected field values, written in the tables as {count, start, capacity}.
struct Layout {
  int32_t count, start, capacity;
};

void ExpectLayout(const Letters& v, Layout want) {
  EXPECT_EQ(v.count, want.count);
  EXPECT_EQ(v.start, want.start);
  EXPECT_EQ(v.capacity, want.capacity);
}

TEST(Vector, AppendingGrowsByHalfWithAQuarterInFront) {
  // Appending the n-th element: grow to n + n/2 with the elements at n/4, or recentre
  // the free room when the elements would run past the end (the sixth append).
  const Layout want[] = {{1, 0, 1}, {2, 0, 3}, {3, 0, 3}, {4, 1, 6},
                         {5, 1, 6}, {6, 0, 6}, {7, 1, 10}};
  Letters v;
  std::vector<std::string*> addresses;
  // The fourth append grows to 4 + 2 = 6 with start 4 / 4 = 1. The sixth would end at 1 + 6 = 7,
  // past capacity 6, so the elements move to start (6 - 6) / 2 = 0. The seventh grows to 7 + 3 =
  // 10 with start 7 / 4 = 1.
  for (const Layout& w : want) {
    SCOPED_TRACE(w.count);
    // The argument is built before the append, so count is still the number of earlier elements
    // and the first letter is A.
    addresses.push_back(v.AddCopy(std::string(1, 'A' + v.count)));
    ExpectLayout(v, w);
  }
  EXPECT_EQ(Join(v), "ABCDEFG");
  // Growing and recentring move only the pointers, so addresses taken at the time of each append
  // must still be valid.
  for (int32_t i = 0; i < v.count; i++) EXPECT_EQ(&v.GetAt(i), addresses[i]);  // never moved
}

TEST(Vector, InsertAndRemoveMoveTheShorterSide) {
  struct Case {
    const char* name;
    const char* initial;
    std::function<void(Letters&)> edit;
    const char* result;
    Layout layout;
  };
  // RemoveAt(1) has one element before the gap and five behind, so the front moves and start rises
  // from 1 to 2. RemoveAt(5) has one behind, so start stays. InsertCopyAt(2) finds 3 free slots,
  // and 3 / 2 = 1 is not below start 1, so the tail moves.
  const Case cases[] = {
      // Layout of ABCDEFG after seven appends: start 1, capacity 10.
      {"remove near the front moves the front up",
       "ABCDEFG",
       [](Letters& v) { v.RemoveAt(1); },
       "ACDEFG",
       {6, 2, 10}},
      {"remove near the back moves the back down",
       "ABCDEFG",
       [](Letters& v) { v.RemoveAt(5); },
       "ABCDEG",
       {6, 1, 10}},
      {"insert with room behind moves the tail",
       "ABCDEFG",
       [](Letters& v) { v.InsertCopyAt(2, "x"); },
       "ABxCDEFG",
       {8, 1, 10}},
      {"insert with most room in front moves the front",
       "ABCDEFG",
       [](Letters& v) {
         v.RemoveFirstN(2);  // start 3, count 5: (10 - 5) / 2 < 3
         v.InsertCopyAt(1, "x");
       },
       "CxDEFG",
       {6, 2, 10}},
      {"insert at index 0 only lowers start",
       "ABCDEFG",
       [](Letters& v) {
         v.RemoveFirstN(2);
         // With start 3 and 5 free slots the front side is chosen, but no element lies before
         // index 0. Only start drops, to 2.
         v.InsertFirstCopy("x");
       },
       "xCDEFG",
       {6, 2, 10}},
      {"insert without room grows to count + 1",
       "ABC",
       [](Letters& v) { v.InsertCopyAt(1, "x"); },
       "AxBC",
       {4, 1, 6}},
      {"copy: capacity n + n/2 from n/4",
       "ABCDEFG",
       [](Letters& v) {
         v.RemoveFirstN(2);  // start 3, capacity 10
         // Assigning v to itself would return at once and keep the old layout. The temporary is a
         // real copy of 5 elements, with capacity 5 + 2 = 7 and start 5 / 4 = 1, and v then takes
         // over its array.
         v = Letters(v);
       },
       "CDEFG",
       {5, 1, 7}},
      {"rotation reallocates like a copy",
       "ABCDE",
       [](Letters& v) { v.RotateLeft(2); },
       "CDEAB",
       {5, 1, 7}},
      {"the whole range is Clear", "ABC", [](Letters& v) { v.RemoveRange(0, 2); }, "", {0, 0, 0}},
      {"SetCount grows by the same rule",
       "",
       [](Letters& v) { v.SetCount(10); },
       "__________",
       {10, 2, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Letters v = Make(c.initial);
    c.edit(v);
    EXPECT_EQ(Join(v), c.result);
    ExpectLayout(v, c.layout);
    // The destructor calls Clear, which frees slots again, so a vector that has been emptied must
    // hold null there.
    if (v.count == 0) {
      EXPECT_EQ(v.slots, nullptr);
    }
  }
}

TEST(Vector, Operations) {
  struct Case {
    const char* name;
    std::function<int(Letters&)> edit;  // its result, where it has one
    // Null when the remaining elements cannot be predicted, as after TakeAny.
    const char* result;
    // Number of elements removed for the RemoveFirstN and KeepFirstN kind, 1 or 0 for a yes/no
    // result, and 0 where the edit has nothing to report.
    int returned;
  };
  // "return call, 0" gives edits without a useful result the int that the table needs. Rotations
  // count modulo the size: RotateLeft(5) on four elements is RotateLeft(1), and RotateRight(4)
  // leaves the order as it was.
  const Case cases[] = {
      {"RotateLeft 1", [](Letters& v) { return v.RotateLeft(1), 0; }, "BCDA", 0},
      {"RotateRight 1", [](Letters& v) { return v.RotateRight(1), 0; }, "DABC", 0},
      {"RotateLeft wraps", [](Letters& v) { return v.RotateLeft(5), 0; }, "BCDA", 0},
      {"RotateRight by count", [](Letters& v) { return v.RotateRight(4), 0; }, "ABCD", 0},
      {"RotateLeft 0 does nothing", [](Letters& v) { return v.RotateLeft(0), 0; }, "ABCD", 0},
      {"Reverse", [](Letters& v) { return v.Reverse(), 0; }, "DCBA", 0},
      {"MoveForward", [](Letters& v) { return int(v.MoveForward(0, 2)); }, "BCAD", 1},
      {"MoveForward backwards refused", [](Letters& v) { return int(v.MoveForward(2, 0)); }, "ABCD",
       0},
      {"MoveBackward", [](Letters& v) { return int(v.MoveBackward(0, 2)); }, "CABD", 1},
      {"MoveBackward past the end refused", [](Letters& v) { return int(v.MoveBackward(0, 4)); },
       "ABCD", 0},
      {"Swap", [](Letters& v) { return int(v.Swap(0, 3)); }, "DBCA", 1},
      {"Swap equal indices", [](Letters& v) { return int(v.Swap(1, 1)); }, "ABCD", 0},
      {"Swap out of range", [](Letters& v) { return int(v.Swap(1, 4)); }, "ABCD", 0},
      {"RemoveRange clamps below", [](Letters& v) { return v.RemoveRange(-5, 1), 0; }, "CD", 0},
      {"RemoveRange clamps above", [](Letters& v) { return v.RemoveRange(2, 99), 0; }, "AB", 0},
      {"RemoveRange reversed does nothing", [](Letters& v) { return v.RemoveRange(2, 1), 0; },
       "ABCD", 0},
      {"RemoveFirstN clamps", [](Letters& v) { return v.RemoveFirstN(9); }, "", 4},
      {"RemoveFirstN negative", [](Letters& v) { return v.RemoveFirstN(-1); }, "ABCD", 0},
      {"RemoveLastN", [](Letters& v) { return v.RemoveLastN(3); }, "A", 3},
      {"RemoveFirst", [](Letters& v) { return int(v.RemoveFirst()); }, "BCD", 1},
      {"RemoveLast", [](Letters& v) { return int(v.RemoveLast()); }, "ABC", 1},
      {"KeepFirstN", [](Letters& v) { return v.KeepFirstN(1); }, "A", 3},
      {"KeepFirstN beyond count", [](Letters& v) { return v.KeepFirstN(7); }, "ABCD", 0},
      {"KeepLastN", [](Letters& v) { return v.KeepLastN(1); }, "D", 3},
      {"KeepLastN 0", [](Letters& v) { return v.KeepLastN(0); }, "", 4},
      {"SetCount shrinks", [](Letters& v) { return v.SetCount(2), 0; }, "AB", 0},
      {"SetCount grows with defaults", [](Letters& v) { return int(v.SetCountOk(6)); }, "ABCD__",
       1},
      {"SetCount negative clears", [](Letters& v) { return v.SetCount(-3), 0; }, "", 0},
      {"Reset", [](Letters& v) { return v.Reset(2), 0; }, "__", 0},
      {"InsertCopyAt clamps to the end", [](Letters& v) { return v.InsertCopyAt(9, "x"), 0; },
       "ABCDx", 0},
      {"InsertNewAt", [](Letters& v) { return v.InsertNewAt(1), 0; }, "A_BCD", 0},
      {"InsertCopyOrNewAt null", [](Letters& v) { return v.InsertCopyOrNewAt(4, nullptr), 0; },
       "ABCD_", 0},
      {"InsertFirstCopyOrNew", [](Letters& v) { return v.InsertFirstCopyOrNew(nullptr), 0; },
       "_ABCD", 0},
      {"AddCopyOrNew", [](Letters& v) { return v.AddCopyOrNew(nullptr), 0; }, "ABCD_", 0},
      {"AddOwned stores the pointer",
       [](Letters& v) {
         auto* e = new std::string("x");
         // Equal addresses prove that the pointer itself was stored. The vector owns it from then
         // on, so the test must not delete it.
         return int(v.AddOwned(e) == e && &v.GetAt(4) == e);
       },
       "ABCDx", 1},
      {"InsertFirstOwned", [](Letters& v) { return v.InsertFirstOwned(new std::string("x")), 0; },
       "xABCD", 0},
      {"AppendCopies", [](Letters& v) { return v.AppendCopies("x", 2), 0; }, "ABCDxx", 0},
      {"AppendAll of itself", [](Letters& v) { return v.AppendAll(v), 0; }, "ABCDABCD", 0},
      {"PrependAll", [](Letters& v) { return v.PrependAll(Make("xy")), 0; }, "xyABCD", 0},
      {"PrependAll of a list",
       [](Letters& v) {
         List<std::string> l;
         l.AddCopy("x");
         // PrependAll accepts any Collection: the list's element is appended and then rotated to
         // the front.
         return v.PrependAll(l), 0;
       },
       "xABCD", 0},
      {"TakeAt",
       [](Letters& v) {
         std::string out;
         return int(v.TakeAt(out, 1) && out == "B");
       },
       "ACD", 1},
      {"TakeAt out of range gives an empty out",
       [](Letters& v) {
         // Starts non-empty, so that the reset of out on failure can be seen.
         std::string out = "old";
         return int(!v.TakeAt(out, 4) && out.empty());
       },
       "ABCD", 1},
      {"DetachFirst hands the element over",
       [](Letters& v) {
         std::string* first = &v.GetAt(0);
         std::string* e = v.DetachFirst();
         // Evaluated before the delete, because it reads the detached string, which now belongs to
         // the test.
         int same = e == first && *e == "A";
         delete e;
         return same;
       },
       "BCD", 1},
      {"DetachLast",
       [](Letters& v) {
         std::unique_ptr<std::string> e(v.DetachLast());
         return int(*e == "D");
       },
       "ABC", 1},
      {"CopyToArray",
       [](Letters& v) {
         std::string a[4];
         v.CopyToArray(a);
         return int(a[0] + a[1] + a[2] + a[3] == "ABCD");
       },
       "ABCD", 1},
      {"TakeAny removes one",
       [](Letters& v) {
         std::string out;
         // The four letters differ, so the one taken must be missing from the joined rest.
         return int(v.TakeAny(out) && !out.empty() && Join(v).find(out) == std::string::npos);
       },
       nullptr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Letters v = Make("ABCD");
    // The edit runs before the elements are joined, so its return value and its effect are checked
    // on the same vector.
    EXPECT_EQ(c.edit(v), c.returned);
    if (c.result) {
      EXPECT_EQ(Join(v), c.result);
    }
  }
}

TEST(Vector, AccessOutsideTheRangeGivesNull) {
  Letters v = Make("ABC");
  EXPECT_EQ(v.GetAtOrNull(3), nullptr);
  EXPECT_EQ(v.GetAtOrNull(-1), nullptr);
  EXPECT_EQ(v.TryGetAt(3), nullptr);
  EXPECT_EQ(*v.First(), "A");
  EXPECT_EQ(*v.Last(), "C");
  Letters empty;
  EXPECT_EQ(empty.First(), nullptr);
  EXPECT_EQ(empty.Last(), nullptr);
  EXPECT_EQ(empty.Any(), nullptr);
  Letters one = Make("A");
  // With one element the random choice has a single possible outcome.
  EXPECT_EQ(one.Any(), one.First());
  std::string out = "keep";
  EXPECT_FALSE(empty.TakeAny(out));
  // TakeAny stops at the count test and leaves out alone, whereas TakeAt resets out for a bad
  // index.
  EXPECT_EQ(out, "keep");
}

// Fatal hook for the death test, which matches its pattern against what the child process writes
// to stderr.
void PrintToStderr(const char* message) {
  fputs(message, stderr);
}

TEST(VectorDeathTest, GetAtOutsideTheRangeNamesTheTypeIndexAndMaximum) {
  Vector<String> v;
  v.SetCount(3);
  Vector<int32_t> empty;
  // The reported maximum is count - 1, so three elements give 2 and an empty vector gives -1.
  // String is a class type and gets the "class " prefix; int32_t is shown as plain int.
  const struct {
    std::function<void()> access;
    const char* shown;
  } cases[] = {
      {[&] { v.GetAt(3); }, "^Vector<class String>\\[3\\]\r\nmax_index = 2$"},
      {[&] { v.GetAt(-1); }, "^Vector<class String>\\[-1\\]\r\nmax_index = 2$"},
      {[&] { (void)empty[0]; }, "^Vector<int>\\[0\\]\r\nmax_index = -1$"},
  };
  for (const auto& c : cases) {
    // The hook is installed in the dying child only, so later tests see the process's own.
    EXPECT_EXIT(
        {
          SetFatalHookA(PrintToStderr);
          c.access();
        },
        testing::ExitedWithCode(1), c.shown);
  }
}

TEST(Vector, SortsStringsIgnoringCaseThenExactly) {
  Vector<String> v;
  // The texts a, A and a are equal when case is ignored, so exact units decide and A (0x41)
  // precedes a (0x61). In the same way B precedes b.
  for (const char16_t* s : {u"b", u"A", u"ab", u"a", u"B", u"a"}) v.AddCopy(String(s));
  std::u16string order;
  v.Sort(StringSlotsAscending);
  for (const String& s : v) order += std::u16string(s.TextW()) + u",";
  EXPECT_EQ(order, u"A,a,a,ab,B,b,");
  // Both loops append to the same string, so the first result has to go.
  order.clear();
  v.Sort(StringSlotsDescending);
  for (const String& s : v) order += std::u16string(s.TextW()) + u",";
  // Mirrors the ascending order exactly, because the comparison only swaps its arguments.
  EXPECT_EQ(order, u"b,B,ab,a,a,A,");
  // The last index is clamped to 5, so just the final pair a, A is sorted and becomes A, a.
  v.SortRange(StringSlotsAscending, 4, 99);
  EXPECT_TRUE(v.GetAt(4).EqualsW(u"A"));
}

}  // namespace
