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

  // A chapter whose section range names a missing section keeps only the sections before the gap.
  static MapData GenerateStackMapData(const TableManager& tables);
};
