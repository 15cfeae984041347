/*
 * Checks how a level number finds its chapter and section, and how a height on the map finds its
 * color. The maps are built by hand from the Section and Chapter helpers, whose level ranges
 * include both ends. GetLevelData returns a record whose flags are then asked whether the level
 * begins or ends its section or chapter.
 */
#include "data/map_data.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::shared_ptr<SectionData> Section(int id, int begin, int end) {
  auto s = std::make_shared<SectionData>();
  s->id = id;
  s->beginLevel = begin;
  s->endLevel = end;
  return s;
}

std::shared_ptr<ChapterData> Chapter(int id, std::vector<std::shared_ptr<SectionData>> sections) {
  auto c = std::make_shared<ChapterData>();
  c->id = id;
  c->sectionDatas = std::move(sections);
  return c;
}

TEST(MapData, GetLevelDataInsideOutsideAndInOverlappingSections) {
  MapData map;
  // Chapter 2's section 4 overlaps chapter 1's sections 1 and 2; within chapter 1, sections 2 and 3
  // overlap too.
  map.chapterDatas.push_back(Chapter(1, {Section(1, 1, 10), Section(2, 11, 20), Section(3, 15, 30)}));
  // Level 12 lies in section 2 (11 to 20) and section 4 (8 to 12), and the later chapter wins.
  // Level 15 lies in sections 2 and 3 of one chapter, and the earlier section wins.
  map.chapterDatas.push_back(Chapter(2, {Section(4, 8, 12), Section(5, 41, 50)}));

  struct Case {
    int level;
    int chapter;  // 0: none
    int section;
  } cases[] = {
      {1, 1, 1},  {7, 1, 1},  {8, 2, 4},  {12, 2, 4},  // a later chapter's match replaces an earlier one
      {15, 1, 2}, {25, 1, 3},                          // within one chapter the first match counts
      {31, 0, 0}, {0, 0, 0},  {51, 0, 0}, {50, 2, 5},
  };
  for (const Case& c : cases) {
    LevelData data = map.GetLevelData(c.level);
    EXPECT_EQ(data.level, c.level);
    if (c.chapter == 0) {
      EXPECT_EQ(data.chapterData, nullptr) << c.level;
      EXPECT_EQ(data.sectionData, nullptr) << c.level;
      // The flags must cope with null chapter and section pointers and answer false.
      EXPECT_FALSE(data.IsSectionEndLevel());
      EXPECT_FALSE(data.IsChapterEndLevel());
    } else {
      ASSERT_TRUE(data.chapterData) << c.level;
      EXPECT_EQ(data.chapterData->id, c.chapter) << c.level;
      EXPECT_EQ(data.sectionData->id, c.section) << c.level;
    }
  }
  EXPECT_EQ(map.GetSectionBegin(5), 41);
  EXPECT_EQ(map.GetSectionBegin(9), -1);
}

TEST(MapData, LevelFlagsAndSectionProgress) {
  MapData map;
  map.chapterDatas.push_back(Chapter(1, {Section(1, 1, 10), Section(2, 11, 20)}));
  map.chapterDatas.push_back(Chapter(2, {Section(3, 21, 21)}));
  EXPECT_TRUE(map.GetLevelData(1).IsChapterBeginLevel());
  EXPECT_TRUE(map.GetLevelData(1).IsSectionBeginLevel());
  EXPECT_FALSE(map.GetLevelData(1).IsSectionEndLevel());
  EXPECT_TRUE(map.GetLevelData(10).IsSectionEndLevel());
  // Level 10 closes section 1, but section 2 carries the chapter on to level 20.
  EXPECT_FALSE(map.GetLevelData(10).IsChapterEndLevel());
  EXPECT_TRUE(map.GetLevelData(20).IsChapterEndLevel());
  EXPECT_TRUE(map.GetLevelData(21).IsSectionBeginLevel());  // a one-level section
  EXPECT_TRUE(map.GetLevelData(21).IsSectionEndLevel());
  const SectionData& second = *map.chapterDatas[0]->sectionDatas[1];
  // Both ends count: 11 to 20 is 20 - 11 + 1 = 10 levels, and progress starts at 1 on the first
  // level, not 0.
  EXPECT_EQ(second.GetLevelCount(), 10);
  EXPECT_EQ(second.GetLevelProgress(11), 1);
  EXPECT_EQ(second.GetLevelProgress(20), 10);
}

TEST(MapData, ChapterEndsSkipSectionsEndingAtMinusOne) {
  // The last section ends at -1, so the chapter's end comes from the one before it. With no
  // sections at all the result is -1.
  auto chapter = Chapter(1, {Section(1, 1, 10), Section(2, -1, -1)});
  EXPECT_EQ(chapter->GetLevelEnd(), 10);
  EXPECT_EQ(Chapter(2, {})->GetLevelEnd(), -1);
}

TEST(MapData, CalcColorInterpolatesBetweenTheKeysAroundY) {
  MapData map;
  EXPECT_EQ(map.CalcColor(5.0f), engine::Color(0, 0, 0, 1));
  const engine::Color red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1);
  // The keys rise in y. For 250, between 100 and 300, the share is (250 - 100) / 200 = 0.75,
  // giving a quarter green and three quarters blue. With no keys the color is opaque black.
  map.keyColorDatas = {{0.0f, red}, {100.0f, green}, {300.0f, blue}};
  EXPECT_EQ(map.CalcColor(-50.0f), red);  // below the first key
  EXPECT_EQ(map.CalcColor(0.0f), red);
  EXPECT_EQ(map.CalcColor(50.0f), engine::Color(0.5f, 0.5f, 0, 1));
  EXPECT_EQ(map.CalcColor(100.0f), green);
  EXPECT_EQ(map.CalcColor(250.0f), engine::Color(0, 0.25f, 0.75f, 1));
  EXPECT_EQ(map.CalcColor(300.0f), blue);  // at or above the last key
  EXPECT_EQ(map.CalcColor(1e6f), blue);
}

}  // namespace
