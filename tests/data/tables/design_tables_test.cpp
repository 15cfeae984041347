// The shipped design data of every A/B group, as the build installed it: what the game's readers
// rely on beyond the table format.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "data/stack_map_builder.h"
#include "data/tables/table_manager.h"
#include "data/tables/table_util.h"
#include "engine/storage.h"

namespace {

// Loads the installed tables of one A/B group, chosen by the test parameter, and checks relations
// that no single cell shows: ranges, unique orders, running sums and ids that must exist in
// another table. SetUp remembers the engine's assets path before pointing it at the built assets,
// and TearDown puts it back even when the load fails. A failed load is a fatal assertion in SetUp,
// so the case body never runs on half-loaded tables. Each case gets its own fixture object and
// loads the tables anew.
class DesignTables : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    previous_ = engine::Storage::StreamingAssetsPath();
    engine::Storage::SetStreamingAssetsPath(QM_ASSETS_DIR);
    TableLoadResult result = tables_.LoadTables(TableManager::ResourceLoadFunc(GetParam()));
    ASSERT_TRUE(result.ok) << result.Describe();
  }
  void TearDown() override { engine::Storage::SetStreamingAssetsPath(previous_); }

  std::filesystem::path previous_;
  TableManager tables_;
};

// The counters run on across chapters: 60 chapters of 5 sections of 10 levels make 3000. Chapter 2
// must therefore open with section 6 at level 51, and a gap, an overlap or a restarted id fails.
TEST_P(DesignTables, TheMapHasSixtyChaptersOfFiveSectionsCoveringLevelsOneTo3000) {
  MapData map = StackMapBuilder::GenerateStackMapData(tables_);
  ASSERT_EQ(map.chapterDatas.size(), 60u);
  int nextLevel = 1;
  int nextSection = 1;
  for (std::size_t c = 0; c < map.chapterDatas.size(); ++c) {
    const ChapterData& chapter = *map.chapterDatas[c];
    EXPECT_EQ(chapter.id, static_cast<int>(c) + 1);
    ASSERT_EQ(chapter.sectionDatas.size(), 5u) << "chapter " << chapter.id;
    for (const auto& section : chapter.sectionDatas) {
      EXPECT_EQ(section->id, nextSection++);
      EXPECT_EQ(section->beginLevel, nextLevel);
      EXPECT_EQ(section->GetLevelCount(), 10);
      EXPECT_EQ(section->rewardType, "coin");
      EXPECT_GT(section->rewardCount, 0);
      auto row = tables_.GetStackSectionByID(section->id);
      EXPECT_TRUE(tables_.GetBackgroundByID(row->BackgroundId())) << "section " << section->id;
      nextLevel = section->endLevel + 1;
    }
  }
  EXPECT_EQ(map.GetLevelEnd(), 3000);
  // Tries both ends of the map and both sides of the first section border (10 and 11); 3001 is the
  // first level past the end and must give no section.
  for (int level : {1, 10, 11, 1500, 2999, 3000}) EXPECT_TRUE(map.GetLevelData(level).sectionData) << level;
  EXPECT_FALSE(map.GetLevelData(3001).sectionData);
}

TEST_P(DesignTables, TheTuningRowIsPlayable) {
  auto config = tables_.GetGameConfigByID(1);
  ASSERT_TRUE(config);
  EXPECT_TRUE(TableUtil::IsOn(config->IsEnergyMode()));
  EXPECT_GT(config->LightningRecoverlimitCount(), 0);
  EXPECT_GT(config->LightningRecoverTime(), 0);
  EXPECT_GT(config->LightningWatchAdsCount(), 0);
  EXPECT_GT(config->EnergyCoin(), 0);
  for (int cost : {config->StackHint1Cost(), config->StackHint2Cost(), config->StackHint3Cost()}) EXPECT_GT(cost, 0);
  EXPECT_GT(config->HbLimit(), 0);
  EXPECT_GT(config->NicknameMaxChar(), 0);
  EXPECT_LT(config->GetLevelRateusLevelByIndex(0), config->GetLevelRateusLevelByIndex(1));
  // Locks would keep the Stack mode shut in the four-mode hall until Stack levels are cleared.
  EXPECT_FALSE(TableUtil::IsOn(tables_.GetFeatureByID(1)->HasLock()));
}

TEST_P(DesignTables, SkinsPointAtBackgroundsWithValidLooks) {
  auto& backgrounds = tables_.GetBackground().entries();
  ASSERT_FALSE(backgrounds.empty());
  for (const auto& bg : backgrounds) {
    EXPECT_GE(bg->SquareColor(), 0);
    EXPECT_LE(bg->SquareColor(), 2);
    EXPECT_GE(bg->ThemeId(), 0);
    EXPECT_LE(bg->ThemeId(), 3);
    EXPECT_TRUE(bg->Ota() == 0 || !bg->OtaBundle().empty()) << bg->Id();
    EXPECT_TRUE(tables_.GetStringByID(bg->LandscapeName())) << bg->LandscapeName();
    int parts = 0;
    std::size_t start = 0;
    // Splits the colour at its dots. For "255.128.0" the parts start at 0, 4 and 8. At the last
    // part dot is npos, so the length passed to substr is huge and gets clipped to the end of the
    // text. The break comes after the count, so that part is counted too.
    while (true) {
      std::size_t dot = bg->Color().find('.', start);
      int value = -1;
      ASSERT_TRUE(TableCellReader::TryParseInt(bg->Color().substr(start, dot - start), value)) << bg->Color();
      EXPECT_TRUE(value >= 0 && value <= 255) << bg->Color();
      ++parts;
      if (dot == std::string::npos) break;
      start = dot + 1;
    }
    EXPECT_EQ(parts, 3) << bg->Color();
  }
  // Each TotalLevelCount must be the sum of all LevelCounts up to and including its own row:
  // counts of 10 and 15 need totals of 10 and 25. This makes row order part of the data.
  int total = 0;
  std::set<int> granted;
  for (const auto& reward : tables_.GetLevelBgReward().entries()) {
    total += reward->LevelCount();
    EXPECT_EQ(reward->TotalLevelCount(), total) << reward->Id();
    EXPECT_TRUE(tables_.GetBackgroundByID(reward->LandscapeId())) << reward->Id();
    // insert returns false in second for an id already in the set, so a background given by two
    // rewards fails here. The set is used again below to keep free backgrounds out of the rewards.
    EXPECT_TRUE(granted.insert(reward->LandscapeId()).second) << reward->Id();
  }
  EXPECT_TRUE(tables_.GetLevelBgRewardByID(1));  // the skin record starts at reward 1
  for (const auto& free : tables_.GetFreeBg().entries()) {
    EXPECT_TRUE(tables_.GetBackgroundByID(free->LandscapeId()));
    EXPECT_EQ(granted.count(free->LandscapeId()), 0u);
  }
}

TEST_P(DesignTables, ShopGiftsAvatarsAndCurveAreConsistent) {
  std::set<int> orders;
  for (const auto& item : tables_.GetIapStore().entries()) {
    EXPECT_TRUE(item->Type() == "bundle" || item->Type() == "coin") << item->Id();
    EXPECT_TRUE(orders.insert(item->Order()).second) << item->Id();
    EXPECT_GT(item->PriceDollar(), 0.0f);
    EXPECT_GT(item->CoinNum(), 0);
    EXPECT_TRUE(item->NoAds() == 0 || item->NoAds() == 1);
    EXPECT_FALSE(item->ProdId().empty());
    if (item->Type() == "bundle") {
      EXPECT_TRUE(tables_.GetStringByID(item->Title())) << item->Title();
    }
  }
  for (const auto& gift : tables_.GetDailyGift().entries()) EXPECT_GT(gift->Weight(), 0);
  EXPECT_FALSE(tables_.GetDailyGift().entries().empty());
  for (const auto& avatar : tables_.GetAvatar().entries()) {
    EXPECT_EQ(avatar->Avatar(), "avatar" + std::to_string(avatar->Id()));
    EXPECT_GT(avatar->Order(), 0);
  }
  // Starting from zero makes the first entry obey the same rules as the rest: levels rise
  // strictly, and Total grows by exactly the row's Reward.
  int previousLevel = 0;
  int previousTotal = 0;
  int id = 1;
  for (const auto& entry : tables_.GetHbReward().entries()) {
    EXPECT_EQ(entry->Id(), id++);  // the cash rules step from an entry to id + 1
    EXPECT_GT(entry->Lv(), previousLevel);
    EXPECT_EQ(entry->Total(), previousTotal + entry->Reward());
    previousLevel = entry->Lv();
    previousTotal = entry->Total();
  }
  // Total counts in hundredths of the HbLimit unit, so a limit of 37 needs a last total of at
  // least 3700.
  EXPECT_GE(previousTotal, tables_.GetGameConfigByID(1)->HbLimit() * 100);  // the limit can be reached
}

TEST_P(DesignTables, StringsAreEnglishOnlyUntilTranslated) {
  auto available = tables_.GetStringByID("TID_LANGUAGE_AVAILABLE");
  ASSERT_TRUE(available);
  EXPECT_EQ(available->Chs(), "0");
  EXPECT_NE(available->En(), "0");
  for (const auto& row : tables_.GetString().entries()) {
    // rfind with position 0 can only match at the very start, which makes this a prefix test.
    EXPECT_EQ(row->Id().rfind("TID_", 0), 0u) << row->Id();
    EXPECT_FALSE(row->En().empty()) << row->Id();
    // This compares pointers: the lookup must return the same row object that entries() holds, or
    // the flag row with its "0" would fail the empty check.
    if (row != available) {
      EXPECT_TRUE(row->Chs().empty()) << row->Id();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Groups, DesignTables, ::testing::Values(0, 1, 2, 3));

}  // namespace
