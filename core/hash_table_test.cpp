/*
 * Checks the string hash against worked sums and the hash table against the order, counts and
 * chain pointers it must keep. Small tables are filled through Insert, changed by removal,
 * clearing or rehashing, then read back through the entries' own links and through iteration.
 * Operations that end the process run in death-test children, where a hook sends the fatal message
 * to stderr for matching.
 */
#include "core/hash_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

using StringSet = HashTable<bool, String>;
using Table = HashTable<int, String>;

// Follows the entries' links directly, without index access, so comparing both directions shows
// whether newer and older were both kept up to date.
std::string Keys(const Table& t, bool backwards = false) {
  std::string s;
  for (Table::Entry* e = backwards ? t.newest : t.oldest; e; e = backwards ? e->older : e->newer)
    s += e->key.TextA();
  return s;
}

std::string Values(const Table& t, bool backwards = false) {
  std::string s;
  IterationPosition pos;
  if (backwards) {
    t.ReverseRewind(pos);
    while (int* v = t.Previous(pos)) s += std::to_string(*v);
  } else {
    t.Rewind(pos);
    while (int* v = t.Next(pos)) s += std::to_string(*v);
  }
  return s;
}

TEST(StringHash, SumsGroupsSignedTailBytesAndLength) {
  struct Case {
    const char* bytes;
    int32_t length;
    uint32_t hash;
  };
  // "abc" has no whole group, so 0x61 + 0x62 + 0x63 + 3 = 0x129 is added to the seed; 0x64636261
  // is "abcd" with its first byte lowest.
  const Case cases[] = {
      {nullptr, 0, 0x79E2BC9D},
      {"abc", 3, 0x79E2BDC6},
      {"abcd", 4, 0x79E2BC9Du + 0x64636261u + 4},
      {"abcde", 5, 0x79E2BC9Du + 0x64636261u + 'e' + 5},
      {"\xff", 1, 0x79E2BC9D},                                 // -1 + length 1
      {"\xff\xff\xff\xff", 4, 0x79E2BC9Du + 0xFFFFFFFFu + 4},  // a full group is unsigned
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    String key;
    if (c.bytes) key.AssignA(c.bytes, c.length);
    EXPECT_EQ(StringHash(key), c.hash);
  }
  // The seed comes back whether or not SetLength(0) leaves a buffer, because a null pointer and a
  // length below 1 each return it.
  String empty;
  empty.SetLength(0);
  EXPECT_EQ(StringHash(empty), 0x79E2BC9Du);
}

TEST(HashTable, InsertingAnEqualKeyReplacesTheValue) {
  Table t(81);
  EXPECT_TRUE(t.Insert("key", 1));
  EXPECT_FALSE(t.Insert("key", 2));
  EXPECT_EQ(t.count, 1);
  ASSERT_NE(t.Find("key"), nullptr);
  EXPECT_EQ(t.Find("key")->value, 2);
  EXPECT_EQ(t.Find("KEY"), nullptr);  // keys compare byte for byte
  EXPECT_EQ(t.Find("ke"), nullptr);
}

TEST(HashTable, IteratesInInsertionOrder) {
  Table t(2);  // few buckets, so that chains hold several entries
  // The hashes of "a" and "c" are odd and that of "b" is even, so a and c share bucket 1.
  t.Insert("b", 1);
  t.Insert("a", 2);
  t.Insert("c", 3);
  EXPECT_EQ(Keys(t), "bac");
  EXPECT_EQ(Keys(t, true), "cab");
  EXPECT_EQ(Values(t), "123");
  EXPECT_EQ(Values(t, true), "321");
  EXPECT_EQ(*t.First(), 1);
  EXPECT_EQ(*t.Last(), 3);

  // In the order a lies between b and c, and in its chain behind c, because Insert links at the
  // head; both lists must be relinked.
  t.Remove(t.Find("a"));
  EXPECT_EQ(Keys(t), "bc");
  EXPECT_EQ(t.count, 2);
  EXPECT_EQ(t.Find("a"), nullptr);
  t.Insert("a", 4);
  EXPECT_EQ(Keys(t), "bca");

  IterationPosition pos;
  t.Rewind(pos);
  while (int* v = t.Next(pos)) {
    if (*v == 3) t.RemoveAtIteration(pos);
  }
  EXPECT_EQ(Keys(t), "ba");
  EXPECT_EQ(t.RemoveFirstN(1), 1);
  EXPECT_EQ(Keys(t), "a");
  EXPECT_EQ(t.Find("b"), nullptr);
  t.Clear();
  EXPECT_EQ(t.count, 0);
  EXPECT_EQ(t.oldest, nullptr);
  EXPECT_TRUE(t.Insert("b", 5));  // usable after Clear
}

TEST(HashTable, RehashRebuildsTheBucketsKeepingOrder) {
  struct Case {
    int32_t buckets, entries, max, after;
  };
  // Bucket counts are truncated: 641 * 1.25 = 801.25 gives 801. With 81 buckets, crowding starts
  // at 4 * 81 = 324 entries, one more than the second case has.
  const Case cases[] = {
      {81, 400, 0, 801},   // crowded: max = 400 * 1.6 = 640, (640 + 1) * 1.25
      {81, 323, 0, 81},    // fewer than four per bucket: nothing
      {400, 25, 0, 51},    // sparse: max = 25 * 1.6 = 40, (40 + 1) * 1.25
      {400, 5, 0, 21},     // sparse: max 16 at least, (16 + 1) * 1.25
      {400, 26, 0, 400},   // 26 * 16 > 400: nothing
      {81, 10, 81, 81},    // max equals the bucket count: nothing
      {81, 10, 250, 313},  // the duplicate-name set's own step
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.buckets << " buckets, " << c.entries << " entries");
    Table t(c.buckets);
    // The keys are distinct and one to seven digits long, so no insert replaces another and the
    // hash sees tails as well as whole groups.
    for (int i = 0; i < c.entries; i++) t.Insert(String(std::to_string(i * 7919).c_str()), i);
    t.Rehash(c.max);
    EXPECT_EQ(t.buckets.count, c.after);
    ASSERT_EQ(t.count, c.entries);
    int i = 0;
    // Rehash moves nodes instead of copying them, so Find must return the very entry the walk is
    // at, with its chain pointing into the new array.
    for (Table::Entry* e = t.oldest; e; e = e->newer, i++) {
      ASSERT_EQ(e->value, i);
      ASSERT_EQ(t.Find(e->key), e);
      ASSERT_EQ(e->chain, &t.buckets.items[StringHash(e->key) % t.buckets.count]);
    }
  }
}

TEST(HashTable, AddressKeys) {
  // Keys compare by address: a and b both hold 0 and still make two entries.
  HashTable<bool, void*> set(63);
  int a = 0, b = 0;
  EXPECT_TRUE(set.Insert(&a, true));
  EXPECT_TRUE(set.Insert(&b, true));
  EXPECT_FALSE(set.Insert(&a, true));
  EXPECT_TRUE(set.Contains(&b));
  EXPECT_EQ(set.Find(&a)->chain, &set.buckets.items[reinterpret_cast<uintptr_t>(&a) % 63]);
  set.Remove(set.Find(&a));
  EXPECT_FALSE(set.Contains(&a));
  EXPECT_EQ(set.count, 1);
}

void PrintToStderr(const char* message) {
  // No newline is added, so the patterns below can anchor their end right after the message.
  fputs(message, stderr);
}

// A digit in a death test's expression: GoogleTest's own simple expressions on Windows, POSIX
// ones elsewhere.
#if defined(_WIN32)
#define DIGIT_PATTERN "\\d"
#else
#define DIGIT_PATTERN "[0-9]"
#endif

TEST(HashTableDeathTest, UnkeyedAddingIsAnInternalFatalError) {
  StringSet set(81);
  bool flag = true;
  StringSet other(3);
  // Storing the calls delays them until a child process runs them; the parent's set stays empty,
  // as the last check expects.
  const std::function<void()> refused[] = {
      [&] { set.AddCopy(flag); },
      [&] { set.AddCopyOrNew(nullptr); },
      [&] { set.AddOwned(new bool(true)); },
      [&] { set.AppendAll(other); },
      [&] { set.AppendCopies(flag, 1); },
      [&] { set.InsertFirstCopyOrNew(&flag); },
      [&] { set.InsertFirstCopy(flag); },
      [&] { set.InsertFirstOwned(new bool(true)); },
      [&] { set.PrependAll(other); },
      [&] { set.RotateLeft(1); },
      [&] { set.RotateRight(1); },
      [&] { set.buckets.DetachFirst(); },
      [&] { set.buckets.DetachLast(); },
  };
  for (const auto& operation : refused) {
    // The hook is installed in the dying child only, so later tests see the process's own.
    EXPECT_EXIT(
        {
          SetFatalHookA(PrintToStderr);
          operation();
        },
        testing::ExitedWithCode(1),
                "^Internal Fatal Error\r\nModule: vx_core\r\nLine: " DIGIT_PATTERN "+$");
  }
  set.AppendCopies(flag, 0);  // no copies asked for: nothing refused
  EXPECT_EQ(set.count, 0);
}

TEST(HashTableDeathTest, BucketArrayChecksItsIndex) {
  StringSet set(81);
  // Index 81 equals the count and is the lowest one too large; the message gives 81 - 1 = 80 as
  // the maximum.
  EXPECT_EXIT(
      {
        SetFatalHookA(PrintToStderr);
        set.buckets.GetAt(81);
      },
      testing::ExitedWithCode(1),
              "^Vector<class List<Bucket<bool, String> >>\\[81\\]\r\nmax_index = 80$");
}

}  // namespace
