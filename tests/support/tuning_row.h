#pragma once

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "data/tables/table_game_config.h"
#include "data/tables/table_manager.h"

namespace qmtest {

// One tuning row (game_config) of id 1: every column of the game's own column list 0 but those
// given (by TableGameConfigDef column).
inline std::string TuningRow(const std::map<int, int>& values) {
  std::string row = "1";
  for (int column = TableGameConfigDef::ID_ID + 1; column < TableGameConfigDef::MAX_RECORD; ++column) {
    auto it = values.find(column);
    row += "\t" + (it == values.end() ? std::string("0") : std::to_string(it->second));
  }
  return row + "\n";
}

// That row as the game's tuning.
inline void LoadTuningRow(const std::map<int, int>& values) {
  ASSERT_TRUE(TableManager::Instance().LoadOneTable("game_config", TuningRow(values)).ok);
}

}  // namespace qmtest
