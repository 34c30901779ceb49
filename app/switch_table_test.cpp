#include "app/switch_table.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/text_helpers.h"

// Rows match by prefix in table order, so a row after a shorter prefix of its name would never
// be reached (/quiet read as /q with the value "uiet"): each name, in either case, must reach
// its own row.
TEST(SwitchTable, EveryRowMatchesItsOwnName) {
  ASSERT_GT(SwitchRowCount(), 0);
  for (int32_t row = 0; row < SwitchRowCount(); ++row) {
    String name(SwitchRowName(row));
    SCOPED_TRACE(Narrow(name));
    std::u16string upperText(name.TextW());
    for (char16_t& c : upperText) c = ToUpperCharW(c);
    String upper(upperText.c_str());
    String text = name;
    EXPECT_EQ(MatchingSwitchRow(text), row);
    // The exact-case row (/?) has no letters to change.
    EXPECT_EQ(MatchingSwitchRow(upper), row);
  }
  String unknown(u"nosuchswitch");
  EXPECT_EQ(MatchingSwitchRow(unknown), -1);
}
