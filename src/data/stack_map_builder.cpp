/*
 * Turns the chapter and section tables, or a bare level count, into one flat list of map items
 * with key colours for the background. Both generators put a bottom item first, build the chapters
 * in order, pass each to a shared helper and close with a future item. The helper also advances a
 * running height that is handed from call to call, so chapters must be added in ascending order.
 */
#include "data/stack_map_builder.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "data/tables/table_manager.h"

namespace {

constexpr engine::Color Rgb(int r, int g, int b) {
  // The casts come before the division: in whole numbers any channel below 255 would become 0.
  return engine::Color(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
                       1.0f);
}

// Appends the chapter's items and its pair of key colours; `sum` is the map height so far.
void AddChapter(MapData& map, std::shared_ptr<ChapterData> chapter, std::size_t c, bool last, float& sum) {
  for (const auto& section : chapter->sectionDatas) {
    // The item's number is the list size before the push, so with the bottom item at 0 the first
    // section gets 1 and its levels follow from 2.
    map.itemDatas.push_back({static_cast<int>(map.itemDatas.size()), MapItemData::SECTION, section->id});
    // Wider than the bounds: a section ending at INT_MAX would overflow an int counter.
    for (long long level = section->beginLevel; level <= section->endLevel; ++level) {
      map.itemDatas.push_back({static_cast<int>(map.itemDatas.size()), MapItemData::LEVEL, static_cast<int>(level)});
    }
  }
  const auto& colors = StackMapBuilder::MAP_BG_COLORS;
  const std::size_t k = c % (colors.size() / 2);
  const int levels = chapter->GetLevelEnd() - chapter->GetLevelBegin() + 1;
  // A section header is as tall as a level: 50 levels in 5 sections give 55 * 200 = 11000.
  const float height =
      static_cast<float>(levels + static_cast<int>(chapter->sectionDatas.size())) * StackMapBuilder::ITEM_HEIGHT;
  // The first chapter's colour starts at the very bottom, without the offset. With a first chapter
  // 11000 high, its end key sits at 10500 and the next chapter's start key at 11500.
  map.keyColorDatas.push_back({c == 0 ? sum : sum + StackMapBuilder::START_COLOR_OFFSET, colors[k]});
  sum += height;
  map.keyColorDatas.push_back(
      {sum + (last ? StackMapBuilder::LAST_END_COLOR_OFFSET : StackMapBuilder::END_COLOR_OFFSET), colors[k + 1]});
  // Moved last, because the loop and the height above still read the chapter.
  map.chapterDatas.push_back(std::move(chapter));
}

}  // namespace

const std::array<engine::Color, 10> StackMapBuilder::MAP_BG_COLORS = {
    Rgb(4, 24, 86),  Rgb(20, 74, 116), Rgb(61, 23, 149),  Rgb(84, 37, 120),  Rgb(95, 17, 48),
    Rgb(46, 18, 23), Rgb(172, 82, 22), Rgb(199, 144, 48), Rgb(31, 167, 130), Rgb(4, 100, 99),
};

MapData StackMapBuilder::GenerateStackMapData(const TableManager& tables) {
  MapData map;
  map.itemDatas.push_back({0, MapItemData::BOTTOM, 0});
  float sum = 0.0f;
  const auto& chapters = tables.GetStackChapter().entries();
  for (std::size_t c = 0; c < chapters.size(); ++c) {
    const auto& row = *chapters[c];
    auto chapter = std::make_shared<ChapterData>();
    chapter->id = row.Id();
    for (long long s = row.BeginSection(); s <= row.EndSection(); ++s) {
      auto sectionRow = tables.GetStackSectionByID(static_cast<int>(s));
      if (!sectionRow) break;
      auto section = std::make_shared<SectionData>();
      section->id = sectionRow->Id();
      section->beginLevel = sectionRow->BeginLevel();
      section->endLevel = sectionRow->EndLevel();
      section->rewardType = sectionRow->RewardType();
      section->rewardId = sectionRow->RewardId();
      section->rewardCount = sectionRow->RewardCount();
      chapter->sectionDatas.push_back(section);
    }
    AddChapter(map, std::move(chapter), c, c + 1 == chapters.size(), sum);
  }
  // Added after the loop, since its level is read from the finished map.
  map.itemDatas.push_back({0, MapItemData::FUTURE, map.GetLevelEnd()});
  return map;
}

MapData StackMapBuilder::GenerateModeMapData(int levelCount, const MapData& stackMap) {
  // One flat list, so a section index can run on across chapter borders.
  std::vector<std::shared_ptr<const SectionData>> stackSections;
  for (const auto& chapter : stackMap.chapterDatas) {
    if (chapter) stackSections.insert(stackSections.end(), chapter->sectionDatas.begin(), chapter->sectionDatas.end());
  }
  MapData map;
  map.itemDatas.push_back({0, MapItemData::BOTTOM, 0});
  float sum = 0.0f;
  // Both counts round up: 53 levels make 6 sections and 2 chapters. A count of zero or less makes
  // none, leaving just the bottom and future items.
  const int sectionCount = levelCount > 0 ? (levelCount + MODE_SECTION_LEVELS - 1) / MODE_SECTION_LEVELS : 0;
  const int chapterCount = (sectionCount + MODE_CHAPTER_SECTIONS - 1) / MODE_CHAPTER_SECTIONS;
  for (int c = 0; c < chapterCount; ++c) {
    auto chapter = std::make_shared<ChapterData>();
    chapter->id = c + 1;
    for (int s = c * MODE_CHAPTER_SECTIONS; s < std::min(sectionCount, (c + 1) * MODE_CHAPTER_SECTIONS); ++s) {
      auto section = std::make_shared<SectionData>();
      section->id = s + 1;
      section->beginLevel = s * MODE_SECTION_LEVELS + 1;
      // Cuts the last section short: with 53 levels, s = 5 covers 51 to 53 instead of 51 to 60.
      section->endLevel = std::min(levelCount, (s + 1) * MODE_SECTION_LEVELS);
      if (!stackSections.empty()) {
        const auto& paid = stackSections[std::min<std::size_t>(static_cast<std::size_t>(s), stackSections.size() - 1)];
        section->rewardType = paid->rewardType;
        section->rewardId = paid->rewardId;
        section->rewardCount = paid->rewardCount;
      }
      chapter->sectionDatas.push_back(section);
    }
    AddChapter(map, std::move(chapter), static_cast<std::size_t>(c), c + 1 == chapterCount, sum);
  }
  map.itemDatas.push_back({0, MapItemData::FUTURE, map.GetLevelEnd()});
  return map;
}
