#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/stack_puzzle_desk_data.h"

namespace qmtest {

// A desk with these columns (each text from the floor up) and no answers.
inline void FillDesk(StackPuzzleDeskData& desk, int maxCols, const std::vector<std::string>& columns) {
  StackPuzzleDeskData::Json json = {{"maxCols", maxCols},
                                    {"stackList", columns},
                                    {"answersData", StackPuzzleDeskData::Json::array()},
                                    {"hintData", {{"dir", 0}}}};
  ASSERT_TRUE(desk.FromJSON(json));
}

// The desk's columns as texts from the floor up ("." for an emptied slot).
inline std::vector<std::string> Columns(const StackPuzzleDeskData& desk) {
  std::vector<std::string> out;
  for (const auto& col : desk.GetStackList()) {
    std::string text;
    for (const auto& tile : col) {
      if (tile) {
        AppendLetterUnit(text, tile->Char);
      } else {
        text += '.';
      }
    }
    out.push_back(text);
  }
  return out;
}

inline std::vector<LetterBlockPtr> Tiles(const std::string& word) {
  std::vector<LetterBlockPtr> tiles;
  for (char16_t c : ToLetterUnits(word)) tiles.push_back(LetterBlock::CreateFromChar(c));
  return tiles;
}

}  // namespace qmtest
