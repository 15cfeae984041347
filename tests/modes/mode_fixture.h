#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "data/base_puzzle_model.h"
#include "data/user_data.h"
#include "modes/wordlink/rules/mode_user_data.h"
#include "support/log_recorder.h"

namespace qmtest {

// The world a mode's model runs in: a word list of the test's choosing and the player data where
// hint uses are counted. Both are removed again after each test.
class ModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BasePuzzleModel::SetWordLookup([this](const std::string& word) {
      lookedUp.push_back(word);
      return words.count(word) != 0;
    });
    ModeUserData::SetProvider([this] { return &userData; });
  }
  void TearDown() override {
    BasePuzzleModel::SetWordLookup(nullptr);
    ModeUserData::SetProvider(nullptr);
  }

  const Statistics& Stats() { return userData.GetStatistics(); }

  std::set<std::string> words;
  std::vector<std::string> lookedUp;
  UserData userData;
  LogRecorder log;
};

}  // namespace qmtest
