/*
 * Checks the owning containers by filling them with one-letter strings and comparing their joined
 * text after each edit or walk. One templated check runs the same iteration and removal steps on
 * Vector and List, and a separate test covers the operations on List's ends and its rotations. The
 * last test applies random edits to a List and a std::vector side by side and compares counts and
 * sampled elements after every step.
 */
#include "core/collection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/list.h"
#include "core/vector.h"
#include "tests/collection_text.h"

namespace {

template <class C>
C Make(const char* letters) {
  C c;
  for (const char* p = letters; *p; p++) c.AddCopy(std::string(1, *p));
  return c;
}

// The walks every container kind offers through the common interface.
template <class C>
void CheckIteration() {
  C c = Make<C>("ABCD");
  // Calls through the base reference go through the virtual interface that both containers share.
  Collection<std::string>& all = c;
  IterationPosition pos;
  std::string seen;
  for (std::string* e = all.ReverseBegin(pos); e; e = all.Previous(pos)) seen += *e;
  EXPECT_EQ(seen, "DCBA");
  EXPECT_EQ(Join(all), "ABCD");

  // ReverseBegin leaves next at INT32_MAX, so Next fails and resets previous to count - 1, here 3,
  // the index of D.
  all.ReverseBegin(pos);
  EXPECT_EQ(all.Next(pos), nullptr);   // next lies past every index
  EXPECT_EQ(*all.Previous(pos), "D");  // running off the end keeps the way back

  all.Begin(pos);
  EXPECT_EQ(*all.AtNext(pos), "B");
  EXPECT_EQ(all.AtPrevious(pos), nullptr);
  EXPECT_EQ(pos.current, 0);

  // Removing while walking forwards visits every element once.
  seen.clear();
  ASSERT_TRUE(all.Rewind(pos));
  while (std::string* e = all.Next(pos)) {
    seen += *e;
    if (*e == "B" || *e == "D") {
      // Removing B at index 1 moves C there, so next must drop from 2 to 1 or the walk would skip
      // C.
      EXPECT_TRUE(all.RemoveAtIteration(pos));
    }
  }
  EXPECT_EQ(seen, "ABCD");
  EXPECT_EQ(Join(all), "AC");
  // The failed Next that ended the loop set current to -1, so there is nothing to remove.
  EXPECT_FALSE(all.RemoveAtIteration(pos));

  // And backwards.
  C d = Make<C>("ABCD");
  seen.clear();
  ASSERT_TRUE(d.ReverseRewind(pos));
  while (std::string* e = d.Previous(pos)) {
    seen += *e;
    if (*e == "C") {
      EXPECT_TRUE(d.RemoveAtIteration(pos));
      EXPECT_FALSE(d.RemoveAtIteration(pos));  // current is -1 now
    }
  }
  EXPECT_EQ(seen, "DCBA");
  EXPECT_EQ(Join(d), "ABD");

  std::string out;
  d.Begin(pos);
  d.Next(pos);
  // Taking B from ABD moves D to index 1, where next must then point.
  EXPECT_TRUE(d.TakeAtIteration(out, pos));
  EXPECT_EQ(out, "B");
  EXPECT_EQ(pos.current, -1);
  EXPECT_EQ(*d.Next(pos), "D");

  C empty;
  EXPECT_FALSE(empty.Rewind(pos));
  EXPECT_FALSE(empty.ReverseRewind(pos));
  EXPECT_EQ(empty.Begin(pos), nullptr);
  EXPECT_EQ(empty.ReverseBegin(pos), nullptr);
  EXPECT_EQ(empty.Next(pos), nullptr);
}

TEST(Collection, IterationInBothDirectionsWithRemoval) {
  {
    // The trace names the container in a failure, since both run the same checks.
    SCOPED_TRACE("Vector");
    CheckIteration<Vector<std::string>>();
  }
  {
    SCOPED_TRACE("List");
    CheckIteration<List<std::string>>();
  }
}

TEST(List, Operations) {
  using Letters = List<std::string>;
  Letters l = Make<Letters>("ABC");
  l.RotateLeft(1);
  EXPECT_EQ(Join(l), "BCA");
  l.RotateRight(1);
  l.RotateRight(1);
  EXPECT_EQ(Join(l), "CAB");
  l.RotateLeft(3);
  EXPECT_EQ(Join(l), "CAB");
  l.PrependAll(Make<Letters>("xy"));
  EXPECT_EQ(Join(l), "xyCAB");
  l.InsertFirstCopy("1");
  l.InsertFirstOwned(new std::string("2"));
  l.AddOwned(new std::string("3"));
  EXPECT_EQ(Join(l), "21xyCAB3");
  // Eight elements less the three kept gives 5 removed.
  EXPECT_EQ(l.KeepLastN(3), 5);
  EXPECT_EQ(Join(l), "AB3");
  Letters copy = l;
  // Appending a list to itself must stop after the three elements it had at the start.
  copy.AppendAll(copy);
  EXPECT_EQ(Join(copy), "AB3AB3");
  EXPECT_EQ(copy.RemoveFirstN(4), 4);
  EXPECT_EQ(Join(copy), "B3");
  EXPECT_EQ(*copy.First(), "B");
  EXPECT_EQ(*copy.Last(), "3");
  copy.Clear();
  EXPECT_EQ(copy.count, 0);
  EXPECT_EQ(copy.head, nullptr);
  EXPECT_EQ(copy.tail, nullptr);
}

// Random edits of a List checked against a std::vector, so that index access through the
// remembered node stays right across insertions and removals at both ends.
TEST(List, IndexAccessAgreesWithAPlainArrayUnderRandomEdits) {
  // The fixed seed makes a failing step repeatable.
  std::mt19937 random(7);
  List<std::string> list;
  std::vector<std::string> model;
  for (int step = 0; step < 3000; step++) {
    int n = static_cast<int>(model.size());
    std::string value = std::to_string(step);
    switch (random() % 7) {
      case 0:
        list.AddCopy(value);
        model.push_back(value);
        break;
      case 1:
        list.InsertFirstCopy(value);
        model.insert(model.begin(), value);
        break;
      case 2:
        if (n > 0) {
          int i = static_cast<int>(random() % n);
          // Built by hand as Next would leave it after handing out element i.
          IterationPosition pos{i, i + 1, i - 1};
          list.RemoveAtIteration(pos);
          model.erase(model.begin() + i);
        }
        break;
      case 3:
        // The result guards the model, as pop_back on an empty vector is undefined.
        if (list.RemoveLast()) model.pop_back();
        break;
      case 4:
        if (list.RemoveFirst()) model.erase(model.begin());
        break;
      case 5:
        if (n > 1) {
          // k may exceed n: with n = 3 and k = 5 the list must turn by 2, which the model gets
          // from k % n.
          int k = static_cast<int>(random() % 5) + 1;
          list.RotateLeft(k);
          std::rotate(model.begin(), model.begin() + k % n, model.end());
        }
        break;
      default:
        break;
    }
    // Equal counts come first, so that each index drawn below is valid in both.
    ASSERT_EQ(list.count, static_cast<int>(model.size()));
    for (int probe = 0; probe < 3 && !model.empty(); probe++) {
      int i = static_cast<int>(random() % model.size());
      ASSERT_EQ(*list.TryGetAt(i), model[i]) << "step " << step << " index " << i;
    }
  }
}

}  // namespace
