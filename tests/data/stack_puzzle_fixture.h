#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/stack_puzzle_data.h"

namespace qmtest {

// A Stack play state restored from a snapshot with exactly these columns (each text from the floor
// up) and these answers, all letters Empty unless `states` says otherwise.
inline Nivra::Json StackSnapshot(const std::vector<std::string>& answers, const std::vector<std::string>& columns,
                                 int maxCols, int id = 1, int smallId = 0,
                                 const std::vector<std::vector<int>>& states = {},
                                 Nivra::Json hintData = {{"dir", 0}}) {
  Nivra::Json answersData = Nivra::Json::array();
  for (std::size_t i = 0; i < answers.size(); ++i) {
    std::vector<int> s = i < states.size() ? states[i] : std::vector<int>(answers[i].size(), 0);
    answersData.push_back({{"answer", answers[i]}, {"states", s}});
  }
  return {{"puzzleType", 0},
          {"id", id},
          {"smallId", smallId},
          {"freeNum", 1},
          {"maxCols", maxCols},
          {"freeReverseRate", 0},
          {"reverseRate", 0},
          {"sentence", "Test level"},
          {"answers", answers},
          {"reverse", std::vector<int>(answers.size(), 0)},
          {"deskData",
           {{"maxCols", maxCols}, {"stackList", columns}, {"answersData", answersData}, {"hintData", hintData}}}};
}

inline std::unique_ptr<StackPuzzleData> StackLevel(const Nivra::Json& snapshot) {
  auto data = std::make_unique<StackPuzzleData>();
  data->FromSnapshot(snapshot);
  return data;
}

// A Stack level record's JSON form.
inline Nivra::Json StackRecord(const std::vector<std::string>& answers, int maxCols, int freeNum = 1) {
  return {{"freeNum", freeNum},
          {"maxCols", maxCols},
          {"freeReverseRate", 0},
          {"reverseRate", 0},
          {"sentence", "Fruit at the market"},
          {"answers", answers},
          {"reverse", std::vector<int>(answers.size(), 0)}};
}

}  // namespace qmtest
