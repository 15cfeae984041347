#include "data/stack_map_builder.h"

#include <memory>

#include "data/tables/table_manager.h"

namespace {

constexpr engine::Color Rgb(int r, int g, int b) {
  return engine::Color(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
                       static_cast<float>(b) / 255.0f, 1.0f);
}

}  // namespace

const std::array<engine::Color, 10> StackMapBuilder::MAP_BG_COLORS = {
    Rgb(4, 24, 86),   Rgb(20, 74, 116), Rgb(61, 23, 149),  Rgb(84, 37, 120),  Rgb(95, 17, 48),
    Rgb(46, 18, 23),  Rgb(172, 82, 22), Rgb(199, 144, 48), Rgb(31, 167, 130), Rgb(4, 100, 99),
};

MapData StackMapBuilder::GenerateStackMapData(const TableManager& tables) {
  MapData map;
  map.itemDatas.push_back({0, MapItemData::BOTTOM, 0});
  float sum = 0.0f;
  const auto& chapters = tables.GetStackChapter().entries();
  const std::size_t colorPairs = MAP_BG_COLORS.size() / 2;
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
      map.itemDatas.push_back({static_cast<int>(map.itemDatas.size()), MapItemData::SECTION, section->id});
      for (long long level = section->beginLevel; level <= section->endLevel; ++level) {
        map.itemDatas.push_back(
            {static_cast<int>(map.itemDatas.size()), MapItemData::LEVEL, static_cast<int>(level)});
      }
    }
    map.chapterDatas.push_back(chapter);

    const std::size_t k = c % colorPairs;
    const int levels = chapter->GetLevelEnd() - chapter->GetLevelBegin() + 1;
    const float height = static_cast<float>(levels + static_cast<int>(chapter->sectionDatas.size())) * ITEM_HEIGHT;
    map.keyColorDatas.push_back({c == 0 ? sum : sum + START_COLOR_OFFSET, MAP_BG_COLORS[k]});
    sum += height;
    const bool last = c + 1 == chapters.size();
    map.keyColorDatas.push_back({sum + (last ? LAST_END_COLOR_OFFSET : END_COLOR_OFFSET), MAP_BG_COLORS[k + 1]});
  }
  map.itemDatas.push_back({0, MapItemData::FUTURE, map.GetLevelEnd()});
  return map;
}
