/*
 * Checks the manager that owns all tables, and the slicer that spreads a load over frames. The
 * tests feed it texts from an in-memory map through a LoadFunc, so a case breaks or removes one
 * entry and looks at what the result, the log and the tables then hold. Tables load one after
 * another in a fixed order, and a failure stops there without undoing the tables already replaced.
 * The slicing tests replace real time by a clock that only the loads and the simulated frames
 * move.
 */
#include "data/tables/table_manager.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/tables/table_util.h"
#include "engine/game_object.h"
#include "support/log_recorder.h"
#include "support/scene_fixture.h"

namespace {

// One valid row per table, in registration order.
std::map<std::string, std::string> MinimalTables() {
  // Cell i holds the number i, after the id 1 in cell 0, so a getter's expected value is its
  // column index: StackHint1Cost gives 18 because it reads column 18. Moving a column shows up as
  // a wrong number.
  std::string config = "1";
  for (int i = 1; i < TableGameConfig::MAX_RECORD; ++i) config += "\t" + std::to_string(i);
  return {
      {"avatar", "1\tavatar1\t0\t1\n"},
      {"hb_reward", "1\t5\t0.5\t50\t-1\t0.5\t50\t50\n"},
      {"nickname", "1\tQuill\t0\t1\n"},
      {"string", "TID_UI_YES\tyes\tYes\t\n"},
      {"background", "1\tMap_BG_1\tTID_UI_BG_NAME_1\t0\t255.128.0\t0\t0\t\n"},
      {"level_bg_reward", "1\t10\t2\t10\n"},
      {"free_bg", "1\t1\n"},
      {"stack_chapter", "1\tChapter 1\t1\t1\n"},
      {"stack_section", "1\tSection 1\t1\t10\t1\tcoin\t0\t25\n"},
      {"iap_store",
       "1\tcoins_1\tcoins_1\tCoins\t1\t100\t0\t0\t0\t0\tTID_T\tcoin\t0\tcoins_1\tcoins_1\t0.99\t100\t0\t0\t0\t0\t0\n"},
      {"booster", "9\tstack_hint1\tone tile\n"},
      {"daily_gift", "1\tcoin\t0\t20\t5\n"},
      {"level_config_gp", "1\t0\t0\t0\t0\n"},
      {"level_config_ios", "1\t0\t0\t0\t0\n"},
      {"game_config", config + "\n"},
      {"feature", "1\t1\t2\n"},
  };
}

TableManager::LoadFunc From(std::shared_ptr<std::map<std::string, std::string>> texts,
                            std::shared_ptr<std::vector<std::string>> asked = nullptr) {
  // The lambda shares the map rather than copying it, so a test can edit the texts between two
  // loads. Each name is recorded before the lookup, which means a name with no text is recorded
  // too.
  return [texts, asked](const std::string& name) -> std::optional<std::string> {
    if (asked) asked->push_back(name);
    auto it = texts->find(name);
    if (it == texts->end()) return std::nullopt;
    return it->second;
  };
}

// The order is worth pinning because a failed load leaves the tables before the bad one new and
// those after it old.
TEST(TableManager, RegistersTheSixteenTablesInLoadOrder) {
  TableManager tables;
  std::vector<std::string> names;
  for (const auto& [name, table] : tables.Tables()) names.push_back(name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"avatar", "hb_reward", "nickname", "string", "background", "level_bg_reward",
                                      "free_bg", "stack_chapter", "stack_section", "iap_store", "booster", "daily_gift",
                                      "level_config_gp", "level_config_ios", "game_config", "feature"}));
  EXPECT_EQ(TableManager::ResourcePath(2, "stack_section"), "tables/2/stack_section");
}

TEST(TableManager, LoadsEveryTableAndAnswersLookups) {
  TableManager tables;
  auto texts = std::make_shared<std::map<std::string, std::string>>(MinimalTables());
  TableLoadResult result = tables.LoadTables(From(texts));
  ASSERT_TRUE(result.ok) << result.Describe();
  auto config = tables.GetGameConfigByID(1);
  ASSERT_TRUE(config);
  EXPECT_EQ(config->LevelRvCoin(), 1);
  // The two rate-us levels sit in columns 3 and 4. An index outside 0 and 1 gives -1 instead of
  // reading a neighbouring column.
  EXPECT_EQ(config->GetLevelRateusLevelByIndex(0), 3);
  EXPECT_EQ(config->GetLevelRateusLevelByIndex(1), 4);
  EXPECT_EQ(config->GetLevelRateusLevelByIndex(2), -1);
  EXPECT_EQ(config->GetLevelRateusLevelByIndex(-1), -1);
  EXPECT_EQ(config->StackHint1Cost(), 18);
  EXPECT_EQ(config->HbLimit(), 37);
  EXPECT_EQ(tables.GetFeatureByID(1)->HasLock(), 2);
  EXPECT_FLOAT_EQ(tables.GetIapStoreByID(1)->PriceDollar(), 0.99f);
  EXPECT_EQ(tables.GetStackSectionByID(1)->RewardCount(), 25);
  EXPECT_EQ(tables.GetStackSectionByID(2), nullptr);
  EXPECT_EQ(tables.GetStringByID("TID_UI_NO"), nullptr);
}

TEST(TableManager, AFailureStopsTheLoadAndNamesTableLineAndMessage) {
  TableManager tables;
  auto texts = std::make_shared<std::map<std::string, std::string>>(MinimalTables());
  // A first good load gives every table old rows, so the second load can show which tables were
  // replaced. The new texts touch one table before the bad one, the bad one itself, whose second
  // row has 4 cells, and one after it.
  tables.LoadTables(From(texts));
  (*texts)["background"] = "1\tMap_BG_1\tTID_1\t0\t255.255.255\t0\t0\t\n2\tMap_BG_2\tTID_2\t0\n";
  (*texts)["avatar"] = "7\tavatar7\t0\t1\n";
  (*texts)["feature"] = "1\t0\t0\n";
  auto asked = std::make_shared<std::vector<std::string>>();
  qmtest::LogRecorder log;

  TableLoadResult result = tables.LoadTables(From(texts, asked));

  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.table, "background");
  EXPECT_EQ(result.line, 2);
  EXPECT_EQ(result.message, "Load 2, background error as CodeSize:MAX_RECORD not Equal DataSize:4");
  EXPECT_EQ(result.Describe(), "background line 2: " + result.message);
  EXPECT_TRUE(log.Contains("[TableManager] Table load failed: background line 2: Load 2"));
  EXPECT_EQ(asked->back(), "background");              // nothing after the bad table was asked for
  EXPECT_TRUE(tables.GetAvatarByID(7));                // tables before it hold the new rows
  EXPECT_TRUE(tables.GetBackgroundByID(1));            // the bad table keeps the rows before the bad row
  EXPECT_EQ(tables.GetFeatureByID(1)->HasCombo(), 1);  // tables after it keep the old rows
}

TEST(TableManager, AMissingTextIsAFailedLoad) {
  TableManager tables;
  auto texts = std::make_shared<std::map<std::string, std::string>>(MinimalTables());
  texts->erase("daily_gift");
  qmtest::LogRecorder log;
  TableLoadResult result = tables.LoadTables(From(texts));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.table, "daily_gift");
  EXPECT_EQ(result.line, 0);
  EXPECT_EQ(result.message, "Table not found: daily_gift");
}

TEST(TableManager, TablesReadByRowOneFailWithoutIt) {
  for (const char* name : {"background", "game_config", "feature"}) {
    TableManager tables;
    auto texts = std::make_shared<std::map<std::string, std::string>>(MinimalTables());
    std::string& text = (*texts)[name];
    // Swaps the one-digit id and leaves the other cells alone, so the text still parses and only
    // the check for row 1 can fail.
    text = "2" + text.substr(1);  // the same row under id 2
    qmtest::LogRecorder log;
    TableLoadResult result = tables.LoadTables(From(texts));
    EXPECT_FALSE(result.ok) << name;
    EXPECT_EQ(result.table, name);
    EXPECT_EQ(result.message, std::string("Load ") + name + " error as row 1 is missing");
  }
}

TEST(TableManager, ASwitchIsOnOnlyAtExactlyOne) {
  TableManager tables;
  auto texts = std::make_shared<std::map<std::string, std::string>>(MinimalTables());
  tables.LoadTables(From(texts));
  // Column 36 (IsEnergyMode) holds 36 and feature HasLock holds 2 in the fixture: both off.
  EXPECT_FALSE(TableUtil::IsOn(tables.GetGameConfigByID(1)->IsEnergyMode()));
  EXPECT_FALSE(TableUtil::IsOn(tables.GetFeatureByID(1)->HasLock()));
  // HasCombo holds 1 in the same row, which shows that the 2 in HasLock is refused for its value
  // and not for its place.
  EXPECT_TRUE(TableUtil::IsOn(tables.GetFeatureByID(1)->HasCombo()));
}

TEST(TableManager, AReloadChangesTheTuningRowSeenAtTheNextRead) {
  TableManager tables;
  auto texts = std::make_shared<std::map<std::string, std::string>>(MinimalTables());
  tables.LoadTables(From(texts));
  std::string config = "1";
  // Rebuilds the usual row with only column 18 changed, from 18 to 75. The row is fetched again
  // after the reload because a handle taken earlier would still show the old one.
  for (int i = 1; i < TableGameConfig::MAX_RECORD; ++i) config += "\t" + std::to_string(i == 18 ? 75 : i);
  (*texts)["game_config"] = config;
  ASSERT_TRUE(tables.LoadTables(From(texts)).ok);
  EXPECT_EQ(tables.GetGameConfigByID(1)->StackHint1Cost(), 75);
}

// A name that is not registered counts as success and its text is not parsed. For a known table
// the text is parsed as in a full load, so the key "x" fails as no integer.
TEST(TableManager, LoadOneTableIgnoresUnknownNames) {
  TableManager tables;
  EXPECT_TRUE(tables.LoadOneTable("no_such_table", "garbage").ok);
  EXPECT_TRUE(tables.LoadOneTable("free_bg", "1\t3\n").ok);
  EXPECT_EQ(tables.GetFreeBgByID(1)->LandscapeId(), 3);
  qmtest::LogRecorder log;
  EXPECT_FALSE(tables.LoadOneTable("free_bg", "x\t3\n").ok);
}

TEST(TableManager, BundleLoadSkipsMissingAssetsWithALogLine) {
  TableManager tables;
  auto texts = std::make_shared<std::map<std::string, std::string>>();
  // The bundle form asks for prefix + name + ".txt", for example "tables/avatar.txt", so the map
  // is rekeyed to match. Unlike the form without a prefix, it goes on after a missing text.
  for (auto& [name, text] : MinimalTables()) (*texts)["tables/" + name + ".txt"] = text;
  texts->erase("tables/nickname.txt");
  qmtest::LogRecorder log;
  EXPECT_TRUE(tables.LoadTables("tables/", From(texts)).ok);
  EXPECT_TRUE(log.Contains("Table not found: tables/nickname.txt"));
  EXPECT_TRUE(tables.GetFeatureByID(1));
}

// ---- Slicing --------------------------------------------------------------------------------------

// Every table load costs `cost` seconds of the fake clock.
struct SliceRig {
  // Shared by the loads, the slicer's clock and the frames added in Slices; no real time enters
  // these tests.
  double now = 0.0;
  // Costs for single tables by name; a table not listed here takes the common cost.
  std::map<std::string, double> costs;
  double cost = 0.004;
  std::shared_ptr<std::map<std::string, std::string>> texts =
      std::make_shared<std::map<std::string, std::string>>(MinimalTables());

  // The lambda returned here holds a pointer to the rig, so the rig has to outlive the slicer.
  // Time is charged even when the text turns out to be missing.
  TableManager::LoadFunc Load() {
    return [this](const std::string& name) -> std::optional<std::string> {
      auto it = costs.find(name);
      now += it == costs.end() ? cost : it->second;
      auto text = texts->find(name);
      if (text == texts->end()) return std::nullopt;
      return text->second;
    };
  }
  TableLoadSlicer::Clock Clock() {
    return [this] { return now; };
  }
};

// The tables loaded by each slice until the load ends, with a frame of `frame` seconds between them.
std::vector<std::size_t> Slices(TableLoadSlicer& slicer, SliceRig& rig, double frame) {
  std::vector<std::size_t> perSlice;
  std::size_t before = 0;
  // The cap ends the loop when the load never reports that it is done; the list of slices then
  // fails the comparison instead of hanging the run.
  for (int guard = 0; guard < 100; ++guard) {
    bool done = slicer.RunSlice();
    // Loaded() counts from the start of the load, so the difference is what this slice added.
    perSlice.push_back(slicer.Loaded() - before);
    before = slicer.Loaded();
    if (done) break;
    rig.now += frame;
  }
  return perSlice;
}

// After four tables 16 ms have passed, still under 16.67, so a fifth starts and ends the slice at
// 20 ms. The last slice holds one table, stays under its time and reports the end itself.
TEST(TableLoadSlicer, CutsBetweenTablesOnceASliceRunsOver) {
  SliceRig rig;
  TableManager tables;
  TableLoadSlicer slicer(tables, rig.Load(), 1.0 / 60.0, rig.Clock());
  // 4 ms a table: the fifth table takes a slice over 1/60 s.
  EXPECT_EQ(Slices(slicer, rig, 1.0 / 60.0), (std::vector<std::size_t>{5, 5, 5, 1}));
  EXPECT_TRUE(slicer.Result().ok);
}

// The string table is fourth: 12 ms plus 50 ms ends the first slice after 4 tables. The other 12
// split into 5, 5 and 2.
TEST(TableLoadSlicer, ALongTableEndsItsSlice) {
  SliceRig rig;
  rig.costs["string"] = 0.05;
  TableManager tables;
  TableLoadSlicer slicer(tables, rig.Load(), 1.0 / 60.0, rig.Clock());
  EXPECT_EQ(Slices(slicer, rig, 1.0 / 60.0), (std::vector<std::size_t>{4, 5, 5, 2}));
}

// The time check comes before the end is noticed. All 16 tables load in the first slice, yet it
// returns false, and a second slice with nothing to load reports the end.
TEST(TableLoadSlicer, ALastTableThatRunsOverEndsTheLoadOneFrameLater) {
  SliceRig rig;
  rig.cost = 0.0;
  rig.costs["feature"] = 0.05;
  TableManager tables;
  TableLoadSlicer slicer(tables, rig.Load(), 1.0 / 60.0, rig.Clock());
  EXPECT_EQ(Slices(slicer, rig, 1.0 / 60.0), (std::vector<std::size_t>{16, 0}));
}

// The shop table is tenth. The second slice loads 4 tables and fails on its fifth, and the failed
// one is not counted in Loaded().
TEST(TableLoadSlicer, AFailureEndsTheLoadAtOnce) {
  SliceRig rig;
  (*rig.texts)["iap_store"] = "1\tshort\n";
  TableManager tables;
  qmtest::LogRecorder log;
  TableLoadSlicer slicer(tables, rig.Load(), 1.0 / 60.0, rig.Clock());
  EXPECT_EQ(Slices(slicer, rig, 1.0 / 60.0), (std::vector<std::size_t>{5, 4}));
  EXPECT_TRUE(slicer.Finished());
  EXPECT_EQ(slicer.Result().table, "iap_store");
  EXPECT_EQ(slicer.Result().line, 1);
}

// An empty component whose only job here is to run the coroutine.
class Host : public engine::Component {};

class SmoothLoadTest : public qmtest::SceneTest {};

TEST_F(SmoothLoadTest, TheTaskYieldsPerSliceAndReportsOnce) {
  auto texts = std::make_shared<std::map<std::string, std::string>>(MinimalTables());
  TableManager tables;
  auto results = std::make_shared<std::vector<TableLoadResult>>();
  auto* host = engine::GameObject::Create("loader")->AddComponent<Host>();
  // Each table takes 10 ms of real time on the fake clock: two tables a slice.
  auto load = [texts, this](const std::string& name) -> std::optional<std::string> {
    clock().Advance(0.010);
    return texts->at(name);
  };
  host->StartCoroutine(
      tables.LoadTablesSmooth(load, 1.0 / 60.0, [results](const TableLoadResult& r) { results->push_back(r); }));
  // StartCoroutine runs the first slice at once: avatar is in already, while string, the fourth
  // table, waits for the next step.
  EXPECT_EQ(tables.GetAvatar().Count(), 1u);
  EXPECT_EQ(tables.GetString().Count(), 0u);
  // Eight slices of two; the last one runs over too, so the load ends one frame after it.
  Step(7);
  EXPECT_TRUE(results->empty());
  Step(1);
  ASSERT_EQ(results->size(), 1u);
  EXPECT_TRUE((*results)[0].ok);
  EXPECT_TRUE(tables.GetFeatureByID(1));
  // More frames after the end must not call the callback a second time.
  Step(3);
  EXPECT_EQ(results->size(), 1u);
}

}  // namespace
