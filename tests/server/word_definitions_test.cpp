/*
 * Walks the level file line by line, looks up each answer in the dictionary and gathers the words
 * without a usable definition, so that one failing run reports how many are undefined.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "engine/ascii.h"

namespace {

// Every answer of the shipped Stack levels has at least one definition in the server's dictionary.
TEST(WordDefinitions, EveryAnswerWordOfTheLevelsIsDefined) {
  std::ifstream dictFile(std::string(QM_SERVER_DATA_DIR) + "/word_definitions.json");
  ASSERT_TRUE(dictFile);
  std::stringstream text;
  text << dictFile.rdbuf();
  auto dict = nlohmann::json::parse(text.str(), nullptr, false);
  ASSERT_TRUE(dict.is_object());

  std::ifstream levels(std::string(QM_SOURCE_DIR) + "/content/levels/main_stack_levels.jsonl");
  ASSERT_TRUE(levels);
  std::set<std::string> missing;
  std::size_t words = 0;
  for (std::string line; std::getline(levels, line);) {
    if (line.empty()) continue;
    auto level = nlohmann::json::parse(line, nullptr, false);
    ASSERT_TRUE(level.is_object()) << line;
    for (const auto& answer : level["record"]["answers"]) {
      std::string word = engine::AsciiLower(answer.get<std::string>());
      ++words;
      auto it = dict.find(word);
      // The order matters: each check makes the next one legal, as [0] needs a non-empty array and
      // get needs a string.
      if (it == dict.end() || !it->is_array() || it->empty() || !(*it)[0].is_string() ||
          (*it)[0].get<std::string>().empty()) {
        missing.insert(word);
      }
    }
  }
  // Without this floor, an empty level file would leave nothing missing and the test would pass.
  EXPECT_GT(words, 3000u);
  EXPECT_TRUE(missing.empty()) << missing.size() << " undefined, first: " << *missing.begin();
}

}  // namespace
