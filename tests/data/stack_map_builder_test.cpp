/*
 * Checks how the map of chapters, sections and levels is built from the section and chapter
 * tables, and how a mode without tables gets a map modelled on the Stack map. Most tests load rows
 * as tab-separated text, build the map and check its three results: the chapters with their
 * sections, the key colours with their heights, and the flat list of items to draw. The odd inputs
 * are ranges with gaps, the largest level number, and no chapters or levels at all.
 */
#include "data/stack_map_builder.h"

#include <gtest/gtest.h>

#include <string>

#include "data/tables/table_manager.h"

namespace {

// Chapters of `sections` sections of ten levels each, ids consecutive.
void LoadMap(TableManager& tables, const std::string& chapters, int sectionCount) {
  std::string sections;
  for (int s = 1; s <= sectionCount; ++s) {
    // Section s runs from level 10s - 9 to 10s and pays 20 + s coins: section 6 covers levels 51
    // to 60 and pays 26. The differing rewards let a test tell which section a value came from.
    sections += std::to_string(s) + "\tSection\t" + std::to_string(10 * s - 9) + "\t" + std::to_string(10 * s) +
                "\t1\tcoin\t0\t" + std::to_string(20 + s) + "\n";
  }
  ASSERT_TRUE(tables.LoadOneTable("stack_section", sections).ok);
  ASSERT_TRUE(tables.LoadOneTable("stack_chapter", chapters).ok);
}

TEST(StackMapBuilder, BuildsChaptersItemsAndKeyColoursOfTwoChapters) {
  TableManager tables;
  LoadMap(tables, "1\tA\t1\t5\n2\tB\t6\t10\n", 10);
  MapData map = StackMapBuilder::GenerateStackMapData(tables);

  ASSERT_EQ(map.chapterDatas.size(), 2u);
  EXPECT_EQ(map.chapterDatas[0]->id, 1);
  ASSERT_EQ(map.chapterDatas[1]->sectionDatas.size(), 5u);
  const SectionData& sixth = *map.chapterDatas[1]->sectionDatas[0];
  EXPECT_EQ(sixth.id, 6);
  EXPECT_EQ(sixth.beginLevel, 51);
  EXPECT_EQ(sixth.endLevel, 60);
  EXPECT_EQ(sixth.rewardType, "coin");
  EXPECT_EQ(sixth.rewardCount, 26);
  EXPECT_EQ(map.GetLevelBegin(), 1);
  EXPECT_EQ(map.GetLevelEnd(), 100);

  // Each chapter is (50 levels + 5 sections) x 200 = 11,000 high.
  ASSERT_EQ(map.keyColorDatas.size(), 4u);
  // The first key lies at the very bottom. Where the chapters meet at 11,000, one key lies 500
  // below and the next 500 above; the last lies 600 above the top at 22,000.
  const float ys[] = {0.0f, 10500.0f, 11500.0f, 22600.0f};
  // A chapter starts with the colour the one before it ended on, so the background does not jump
  // at the border.
  const int colours[] = {0, 1, 1, 2};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(map.keyColorDatas[i].y, ys[i]) << i;
    EXPECT_EQ(map.keyColorDatas[i].color, StackMapBuilder::MAP_BG_COLORS[colours[i]]) << i;
  }
  EXPECT_FLOAT_EQ(StackMapBuilder::MAP_BG_COLORS[0].g, 24.0f / 255.0f);

  // Bottom, then per section its item and its levels, then the future item.
  ASSERT_EQ(map.itemDatas.size(), 1u + 10u * 11u + 1u);
  EXPECT_EQ(map.itemDatas.front(), (MapItemData{0, MapItemData::BOTTOM, 0}));
  EXPECT_EQ(map.itemDatas[1], (MapItemData{1, MapItemData::SECTION, 1}));
  EXPECT_EQ(map.itemDatas[2], (MapItemData{2, MapItemData::LEVEL, 1}));
  // A section takes eleven places, one for itself and ten for its levels, so the second starts at
  // 1 + 11 = 12.
  EXPECT_EQ(map.itemDatas[12], (MapItemData{12, MapItemData::SECTION, 2}));
  EXPECT_EQ(map.itemDatas[110], (MapItemData{110, MapItemData::LEVEL, 100}));
  EXPECT_EQ(map.itemDatas.back(), (MapItemData{0, MapItemData::FUTURE, 100}));
  EXPECT_EQ(map.GetMapItemData(110)->id, 100);
  // The list has 112 items at places 0 to 111, so 112 is the first place past the end.
  EXPECT_EQ(map.GetMapItemData(112), nullptr);
  EXPECT_EQ(map.GetMapItemData(-1), nullptr);
}

TEST(StackMapBuilder, AGapInTheSectionRangeEndsTheChapter) {
  TableManager tables;
  // Chapter 2 asks for sections 6 to 20, but the table ends at 12; chapter 3 names sections that
  // are not there.
  LoadMap(tables, "1\tA\t1\t5\n2\tB\t6\t20\n3\tEmpty\t30\t31\n", 12);
  MapData map = StackMapBuilder::GenerateStackMapData(tables);
  ASSERT_EQ(map.chapterDatas.size(), 3u);
  EXPECT_EQ(map.chapterDatas[1]->sectionDatas.size(), 7u);  // sections 6 to 12
  EXPECT_TRUE(map.chapterDatas[2]->sectionDatas.empty());
  EXPECT_EQ(map.chapterDatas[2]->GetLevelBegin(), -1);
  EXPECT_EQ(map.GetLevelEnd(), 120);  // the empty last chapter is passed over
  // The empty chapter is (−1 − −1 + 1 + 0) × 200 high: its keys lie at 500 above and 600 above that.
  float secondTop = 11000.0f + (70 + 7) * 200.0f;
  EXPECT_FLOAT_EQ(map.keyColorDatas[4].y, secondTop + 500.0f);
  // With numbers: the second chapter ends at 26,400, the empty one adds 200, and the last key lies
  // 600 above that, at 27,200.
  EXPECT_FLOAT_EQ(map.keyColorDatas[5].y, secondTop + 200.0f + 600.0f);
  EXPECT_EQ(map.keyColorDatas[4].color, StackMapBuilder::MAP_BG_COLORS[2]);
}

TEST(StackMapBuilder, ASectionEndingAtTheLargestLevelNumberEnds) {
  // The level counter must not overflow past the section's end and loop for ever.
  TableManager tables;
  ASSERT_TRUE(tables.LoadOneTable("stack_section", "1\tSection\t2147483646\t2147483647\t1\tcoin\t0\t20\n").ok);
  ASSERT_TRUE(tables.LoadOneTable("stack_chapter", "1\tA\t1\t1\n").ok);
  MapData map = StackMapBuilder::GenerateStackMapData(tables);
  // The section holds two levels, so it gives three items between the bottom and the future item.
  ASSERT_EQ(map.itemDatas.size(), 1u + 3u + 1u);
  EXPECT_EQ(map.itemDatas[3], (MapItemData{3, MapItemData::LEVEL, 2147483647}));
}

TEST(StackMapBuilder, KeyColoursRepeatEveryFiveChapters) {
  TableManager tables;
  std::string chapters;
  for (int c = 1; c <= 7; ++c)
    chapters += std::to_string(c) + "\tC\t" + std::to_string(c) + "\t" + std::to_string(c) + "\n";
  LoadMap(tables, chapters, 7);
  MapData map = StackMapBuilder::GenerateStackMapData(tables);
  // Two keys per chapter: chapter 5 has places 8 and 9, and chapter 6 starts at place 10.
  ASSERT_EQ(map.keyColorDatas.size(), 14u);
  EXPECT_EQ(map.keyColorDatas[9].color, StackMapBuilder::MAP_BG_COLORS[5]);   // chapter 5 ends on colour 5
  EXPECT_EQ(map.keyColorDatas[10].color, StackMapBuilder::MAP_BG_COLORS[0]);  // chapter 6 starts over
}

TEST(StackMapBuilder, NoChaptersGiveTheBottomAndFutureItemsOnly) {
  TableManager tables;
  MapData map = StackMapBuilder::GenerateStackMapData(tables);
  EXPECT_TRUE(map.chapterDatas.empty());
  EXPECT_EQ(map.itemDatas.size(), 2u);
  // With no level on the map, the future item carries -1, the same value GetLevelBegin gives.
  EXPECT_EQ(map.itemDatas.back(), (MapItemData{0, MapItemData::FUTURE, -1}));
  EXPECT_EQ(map.GetLevelBegin(), -1);
}

}  // namespace

namespace {

TEST(StackMapBuilder, AModeWithoutTablesGetsSectionsOfTenInChaptersOfFivePayingAsTheStackMap) {
  TableManager tables;
  // Five sections paying 21 to 25, fewer than the seven the mode will need, so the last two must
  // fall back on section 5.
  LoadMap(tables, "1\tA\t1\t5\n", 5);
  const MapData stack = StackMapBuilder::GenerateStackMapData(tables);
  // 63 levels: six full sections and one of three, in two chapters.
  MapData map = StackMapBuilder::GenerateModeMapData(63, stack);
  ASSERT_EQ(map.chapterDatas.size(), 2u);
  ASSERT_EQ(map.chapterDatas[0]->sectionDatas.size(), 5u);
  ASSERT_EQ(map.chapterDatas[1]->sectionDatas.size(), 2u);
  const SectionData& last = *map.chapterDatas[1]->sectionDatas[1];
  EXPECT_EQ(last.id, 7);
  EXPECT_EQ(last.beginLevel, 61);
  EXPECT_EQ(last.endLevel, 63);
  EXPECT_EQ(map.GetLevelData(62).sectionData->id, 7);
  EXPECT_EQ(map.chapterDatas[0]->sectionDatas[2]->rewardCount, 23) << "the Stack map's third section";
  EXPECT_EQ(last.rewardCount, 25) << "past the Stack map's end: its last section";
  // Drawn as the Stack map: a pair of key colours per chapter, items for every section and level.
  EXPECT_EQ(map.keyColorDatas.size(), 4u);
  // The short last section adds only three level items, so there are 63 and not 70.
  EXPECT_EQ(map.itemDatas.size(), 1u + 7u + 63u + 1u);

  const MapData bare = StackMapBuilder::GenerateModeMapData(5, MapData{});
  ASSERT_EQ(bare.chapterDatas.size(), 1u);
  EXPECT_EQ(bare.chapterDatas[0]->sectionDatas[0]->rewardCount, 0) << "no Stack map: nothing to pay";
  // No levels means no chapters, even when a Stack map is there to copy rewards from.
  EXPECT_TRUE(StackMapBuilder::GenerateModeMapData(0, stack).chapterDatas.empty());
}

}  // namespace
