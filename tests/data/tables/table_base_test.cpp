/*
 * Checks how one table turns tab-separated text into rows, using small real tables as samples.
 * LoadTable reads line by line and throws TableException, with a message and a line number, at the
 * first bad row, while rows read before it stay in the table. The parameterized cases pin the
 * exact messages, and the single tests cover carriage returns, number formats, reloads and text
 * keys.
 */
#include "data/tables/table_base.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/tables/table_avatar.h"
#include "data/tables/table_booster.h"
#include "data/tables/table_hb_reward.h"
#include "data/tables/table_string.h"

namespace {

struct LoadCase {
  // Becomes part of the gtest case name, so it may hold only letters, digits and underscores and
  // must be unique in the list.
  const char* name;
  std::string text;
  // Filled for failing cases too: a bad third line still leaves {1, 2}.
  std::vector<int> ids;  // the rows loaded, in order
  std::string error;     // empty: loads
  // Counted from 1, and compared only when an error is expected.
  int errorLine = 0;
};

class AvatarLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(AvatarLoad, LoadsRowsOrFailsWithTheLoadersMessage) {
  const LoadCase& c = GetParam();
  TableAvatar table;
  std::string error;
  int line = 0;
  try {
    table.LoadTable(c.text);
  } catch (const TableException& e) {
    error = e.what();
    line = e.line();
  }
  EXPECT_EQ(error, c.error);
  if (!c.error.empty()) {
    EXPECT_EQ(line, c.errorLine);
  }
  // Runs after a throw as well, which is how the rows kept before the bad line get checked.
  std::vector<int> ids;
  for (const auto& row : table.entries()) ids.push_back(row->Id());
  EXPECT_EQ(ids, c.ids);
}

// An avatar row has four cells. A trailing tab opens a fifth, empty one, and a line of three
// blanks is a row with one cell whose key is those blanks, hence the wide gap in its message. Only
// lines with nothing in them are skipped.
INSTANTIATE_TEST_SUITE_P(
    Cases, AvatarLoad,
    ::testing::Values(
        LoadCase{"plain", "1\tavatar1\t0\t1\n2\tavatar2\t1\t2", {1, 2}, ""},
        LoadCase{"trailing_lf", "1\tavatar1\t0\t1\n2\tavatar2\t1\t2\n", {1, 2}, ""},
        LoadCase{"blank_lines", "\n\n1\tavatar1\t0\t1\n\n\n2\tavatar2\t1\t2\n\n\n", {1, 2}, ""},
        LoadCase{"empty_text", "", {}, ""},
        LoadCase{"spaces_only_line",
                 "1\tavatar1\t0\t1\n   \n",
                 {1},
                 "Load    , avatar error as CodeSize:MAX_RECORD not Equal DataSize:1",
                 2},
        LoadCase{
            "three_cells", "5\tavatar5\t1", {}, "Load 5, avatar error as CodeSize:MAX_RECORD not Equal DataSize:3", 1},
        LoadCase{
            "five_cells", "1\ta\t0\t1\t", {}, "Load 1, avatar error as CodeSize:MAX_RECORD not Equal DataSize:5", 1},
        LoadCase{"empty_key", "1\tavatar1\t0\t1\n\tavatar2\t1\t2", {1}, "Read File avatar as key is Empty Fail!!!", 2},
        LoadCase{"duplicate_key",
                 "1\ta\t0\t1\n2\tb\t0\t2\n1\tc\t0\t3",
                 {1, 2},
                 "Load 1, avatar error as key is Duplicate",
                 3},
        LoadCase{"empty_int_cell", "1\ta\t\t1", {}, "Load 1, avatar error as cell 2 is not an integer: \"\"", 1},
        LoadCase{
            "bad_int_cell", "1\ta\t0\tfirst", {}, "Load 1, avatar error as cell 3 is not an integer: \"first\"", 1},
        LoadCase{"int_overflow",
                 "1\ta\t0\t99999999999",
                 {},
                 "Load 1, avatar error as cell 3 is not an integer: \"99999999999\"",
                 1},
        LoadCase{"blank_padded_ints", " 7 \ta\t -1\t+3 ", {7}, ""},
        LoadCase{"crlf", "1\tavatar1\t0\t1\r\n2\tavatar2\t1\t2\r\n", {1, 2}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Lines are cut at the line feed alone. An integer cell ignores blanks around the number, so "4\r"
// still reads as 4, but the raw cell and a text column keep the carriage return.
TEST(TableLoad, CrStaysInTheLastCell) {
  TableAvatar avatars;
  avatars.LoadTable("1\tavatar1\t0\t4\r\n");
  EXPECT_EQ(avatars.GetEntryByID(1)->Order(), 4);
  EXPECT_EQ(avatars.GetEntryByID(1)->strCol.back(), "4\r");

  TableBooster boosters;
  boosters.LoadTable("9\tstack_hint1\tShows one tile\r\n");
  EXPECT_EQ(boosters.GetEntryByID(9)->Comment(), "Shows one tile\r");
}

// The exponent form 1.5e1 reads as 15. A comma instead of a point and the word nan are both
// refused with an exception.
TEST(TableLoad, DecimalsUseAPointWhateverTheLocale) {
  TableHbReward curve;
  curve.LoadTable("1\t5\t0.25\t25\t-1\t1.5e1\t1500\t0\n");
  auto row = curve.GetEntryByID(1);
  ASSERT_TRUE(row);
  EXPECT_FLOAT_EQ(row->RewardOrigin(), 0.25f);
  EXPECT_FLOAT_EQ(row->TotalOrigin(), 15.0f);
  EXPECT_THROW(curve.LoadTable("1\t5\t0,25\t25\t-1\t1\t1500\t0\n"), TableException);
  EXPECT_THROW(curve.LoadTable("1\t5\tnan\t25\t-1\t1\t1500\t0\n"), TableException);
}

TEST(TableLoad, AReloadLeavesNoOldRowsButKeptRowsStayValid) {
  TableAvatar table;
  table.LoadTable("1\ta\t0\t1\n2\tb\t0\t2\n");
  // This handle shares ownership of the row, so the row lives on after the table has dropped it.
  auto kept = table.GetEntryByID(2);
  table.LoadTable("3\tc\t0\t3\n");
  ASSERT_EQ(table.entries().size(), 1u);
  EXPECT_EQ(table.entries()[0]->Id(), 3);
  EXPECT_EQ(table.GetEntryByID(1), nullptr);
  EXPECT_EQ(table.GetEntryByID(2), nullptr);
  EXPECT_EQ(kept->Avatar(), "b");  // a reader's kept row outlives the reload
}

TEST(TableLoad, StringTableIsKeyedByExactText) {
  TableString strings;
  // The tab before each line feed makes the fourth, empty cell that MAX_RECORD asks for; Chs then
  // reads as empty text.
  strings.LoadTable("TID_UI_YES\tyes\tYes\t\nTID_UI_NO\tno\tNo\t\n");
  ASSERT_TRUE(strings.GetEntryByID("TID_UI_YES"));
  EXPECT_EQ(strings.GetEntryByID("TID_UI_YES")->En(), "Yes");
  EXPECT_EQ(strings.GetEntryByID("TID_UI_YES")->Chs(), "");
  EXPECT_EQ(strings.GetEntryByID("tid_ui_yes"), nullptr);
  EXPECT_EQ(strings.GetEntryByID("TID_UI_MISSING"), nullptr);
  EXPECT_STREQ(TableString::COLUMN_NAMES[TableString::ID_EN], "ID_EN");
  EXPECT_STREQ(TableString::COLUMN_NAMES[TableString::ID_CHS], "ID_CHS");
  EXPECT_EQ(TableString::MAX_RECORD, 4);
}

}  // namespace
