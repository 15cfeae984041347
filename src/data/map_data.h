#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"

// The level map: chapters of sections of levels, as the chapter and section tables define them,
// plus a flat item list and background key colours for a continuously scrolling map.
//
// Chapters and sections are shared, so a LevelData (or a screen) may keep them for as long as it
// likes, also past a rebuild of the map.

// A section: its first and last level (both included) and its reward.
struct SectionData {
  int id = 0;
  int beginLevel = 0;
  int endLevel = 0;
  std::string rewardType;
  int rewardId = 0;
  // Coins the level-clear screen pays when the section's gift box opens.
  int rewardCount = 0;

  int GetLevelCount() const { return endLevel - beginLevel + 1; }
  int GetLevelProgress(int level) const { return level - beginLevel + 1; }
};

struct ChapterData {
  int id = 0;
  std::vector<std::shared_ptr<SectionData>> sectionDatas;

  // The first section's first level; -1 without sections.
  int GetLevelBegin() const;
  // From the last section backward, the first end level that is not -1; -1 when none.
  int GetLevelEnd() const;
};

// One level's place on the map; chapter and section are none when no section holds the level.
struct LevelData {
  int level = 0;
  std::shared_ptr<const ChapterData> chapterData;
  std::shared_ptr<const SectionData> sectionData;

  bool IsChapterBeginLevel() const;
  bool IsChapterEndLevel() const;
  bool IsSectionBeginLevel() const;
  bool IsSectionEndLevel() const;
};

struct MapItemData {
  static constexpr int LEVEL = 0;
  static constexpr int SECTION = 1;
  static constexpr int BOTTOM = 2;
  static constexpr int FUTURE = 3;

  // The item's position in the list when it was added (0 for the bottom and future items).
  int index = 0;
  int type = LEVEL;
  // The level for a level item, the section id for a section item, 0 for the bottom item, the
  // map's last level for the future item.
  int id = 0;

  bool operator==(const MapItemData&) const = default;
};

// A colour stop along the map; y grows upward from the bottom item.
struct MapKeyColorData {
  float y = 0.0f;
  engine::Color color;
};

class MapData {
 public:
  std::vector<std::shared_ptr<ChapterData>> chapterDatas;
  std::vector<MapItemData> itemDatas;
  std::vector<MapKeyColorData> keyColorDatas;

  // The section holding the level and its chapter. Chapters are scanned in order and a later
  // chapter's match replaces an earlier one; within a chapter the first matching section counts.
  LevelData GetLevelData(int level) const;
  // The first chapter's first level; -1 without chapters.
  int GetLevelBegin() const;
  // From the last chapter backward, the first chapter end that is not -1; -1 when none.
  int GetLevelEnd() const;
  // The first level of the section with that id; -1 when none.
  int GetSectionBegin(int sectionId) const;
  // The item at index; nullptr outside the list.
  const MapItemData* GetMapItemData(int index) const;
  // The background colour at a map position, interpolated between the key colours around it.
  engine::Color CalcColor(float y) const;
};
