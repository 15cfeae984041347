/*
 * Answers questions about the level map by reading its chapter, section, item and colour lists
 * without changing them. Level queries go from the map through its chapters to their sections, and
 * -1 stands for no level. CalcColor relies on the key colours being sorted by rising y.
 */
#include "data/map_data.h"

#include <algorithm>

int ChapterData::GetLevelBegin() const { return sectionDatas.empty() ? -1 : sectionDatas.front()->beginLevel; }

int ChapterData::GetLevelEnd() const {
  // With section ends 10, 20 and -1 the answer is 20.
  for (auto it = sectionDatas.rbegin(); it != sectionDatas.rend(); ++it) {
    if ((*it)->endLevel != -1) return (*it)->endLevel;
  }
  return -1;
}

// These four tests are false when GetLevelData found no section, because the pointers are then
// empty.
bool LevelData::IsChapterBeginLevel() const { return chapterData && level == chapterData->GetLevelBegin(); }
bool LevelData::IsChapterEndLevel() const { return chapterData && level == chapterData->GetLevelEnd(); }
bool LevelData::IsSectionBeginLevel() const { return sectionData && level == sectionData->beginLevel; }
bool LevelData::IsSectionEndLevel() const { return sectionData && level == sectionData->endLevel; }

LevelData MapData::GetLevelData(int level) const {
  LevelData data;
  data.level = level;
  for (const auto& chapter : chapterDatas) {
    for (const auto& section : chapter->sectionDatas) {
      if (section->beginLevel <= level && level <= section->endLevel) {
        data.chapterData = chapter;
        data.sectionData = section;
        // Leaves the inner loop only, so the following chapters are still searched.
        break;
      }
    }
  }
  return data;
}

int MapData::GetLevelBegin() const { return chapterDatas.empty() ? -1 : chapterDatas.front()->GetLevelBegin(); }

int MapData::GetLevelEnd() const {
  for (auto it = chapterDatas.rbegin(); it != chapterDatas.rend(); ++it) {
    int end = (*it)->GetLevelEnd();
    if (end != -1) return end;
  }
  return -1;
}

int MapData::GetSectionBegin(int sectionId) const {
  for (const auto& chapter : chapterDatas) {
    for (const auto& section : chapter->sectionDatas) {
      if (section->id == sectionId) return section->beginLevel;
    }
  }
  return -1;
}

const MapItemData* MapData::GetMapItemData(int index) const {
  if (index < 0 || index >= static_cast<int>(itemDatas.size())) return nullptr;
  return &itemDatas[static_cast<std::size_t>(index)];
}

engine::Color MapData::CalcColor(float y) const {
  if (keyColorDatas.empty()) return engine::Color(0.0f, 0.0f, 0.0f, 1.0f);
  // The first key above y, by binary search over the keys in list order.
  int start = 0;
  int end = static_cast<int>(keyColorDatas.size()) - 1;
  int found = -1;
  // Keys before start are at or below y, and end stays a candidate. With keys at 0, 10 and 20 and
  // y = 15, middle 1 moves start to 2, where 15 < 20 gives found = 2.
  while (start <= end) {
    int middle = (start + end) / 2;
    if (y < keyColorDatas[static_cast<std::size_t>(middle)].y) {
      if (middle == start) {
        found = middle;
        break;
      }
      end = middle;
    } else {
      start = middle + 1;
    }
  }
  // No key above y means y is at or past the last one; index 0 means y is below the first.
  if (found < 0) return keyColorDatas.back().color;
  if (found == 0) return keyColorDatas.front().color;
  const MapKeyColorData& from = keyColorDatas[static_cast<std::size_t>(found - 1)];
  const MapKeyColorData& to = keyColorDatas[static_cast<std::size_t>(found)];
  // The search leaves from.y <= y < to.y, so the divisor is positive; for y = 15 between 10 and
  // 20, t is 0.5.
  float t = std::clamp((y - from.y) / (to.y - from.y), 0.0f, 1.0f);
  return engine::Color::Lerp(from.color, to.color, t);
}
