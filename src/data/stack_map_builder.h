#pragma once

#include <array>

#include "data/map_data.h"
#include "engine/math.h"

class TableManager;

// Builds the Stack level map from the chapter and section tables. Each level and each section
// takes 200 units of map height; each chapter adds a pair of key colours.
class StackMapBuilder {
 public:
  static constexpr float START_COLOR_OFFSET = 500.0f;
  static constexpr float END_COLOR_OFFSET = -500.0f;
  static constexpr float LAST_END_COLOR_OFFSET = 600.0f;
  static constexpr float ITEM_HEIGHT = 200.0f;
  static const std::array<engine::Color, 10> MAP_BG_COLORS;

  // Sections and chapters of a mode that has no map tables: sections of 10 levels, 5 to a chapter,
  // the last ones as long as the levels reach.
  static constexpr int MODE_SECTION_LEVELS = 10;
  static constexpr int MODE_CHAPTER_SECTIONS = 5;

  // A chapter whose section range names a missing section keeps only the sections before the gap.
  static MapData GenerateStackMapData(const TableManager& tables);
  // The map of a mode without map tables (levels 1 .. levelCount), coloured as the Stack map. Its
  // section n pays what the Stack map's section n pays (its last section's past its end; none
  // without a Stack map), so a section costs the player the same work in every mode.
  static MapData GenerateModeMapData(int levelCount, const MapData& stackMap);
};
