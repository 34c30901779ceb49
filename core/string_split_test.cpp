/*
 * Runs SplitW over a table of texts, joins the resulting pieces with "|" and compares them with
 * the expected string, also checking the returned count and that an entry already in the list
 * survives.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/string.h"
#include "core/vector.h"

namespace {

TEST(StringSplit, DropsDelimitersAndEmptyPieces) {
  struct Case {
    const char16_t* text;
    const char16_t* delimiters;
    const char16_t* pieces;  // joined with "|"
  };
  // A null delimiter set leaves the text whole.
  const Case cases[] = {
      {u"a\\b\\\\c\\", u"\\", u"a|b|c"},
      {u"\\\\server\\share\\", u"\\", u"server|share"},
      {u"", u"\\", u""},
      {u"\\\\\\", u"\\", u""},
      {u"plain", u"\\", u"plain"},
      {u"a;b c;;d", u"; ", u"a|b|c|d"},
      {u"a;b", nullptr, u"a;b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::u16string(c.text).size() << " units");
    Vector<String> list;
    list.AddCopy(String(u"old"));  // pieces are added after what the list holds
    int32_t added = String(c.text).SplitW(list, c.delimiters);
    std::u16string joined;
    // Index 0 holds "old", so the new pieces start at 1.
    for (int32_t i = 1; i < list.count; i++) {
      if (i > 1) joined += u"|";
      joined += list.GetAt(i).TextW();
    }
    EXPECT_EQ(joined, c.pieces);
    EXPECT_EQ(added, list.count - 1);
    EXPECT_TRUE(list.GetAt(0).EqualsW(u"old"));
  }
}

}  // namespace
