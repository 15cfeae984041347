#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/jsd_utils.h"
#include "level_builder.h"
#include "word_link_check.h"
#include "word_filter.h"

// The Cross and Connect levels, in the level JSON their puzzle data reads. A level's wheel holds
// the letters of one word, shuffled, and its answers are that word and others spelled from its
// letters (each letter once per word). A Cross level lays its answers out as a crossword, every
// answer crossing another on a shared letter and no two letters touching unless an answer runs
// through both; a Connect level lists them shortest first, one row each.
//
// The draw is the same with any compiler and standard library: whole numbers and the raw engine
// only.

// The longest answer and the largest wheel: the wheel draws 8 letters at half size.
constexpr int WORD_LINK_MAX_LETTERS = 7;

struct WordLinkPlan {
  int count = 60;
  std::uint32_t seed = 20261219u;
};

// The wheel letters and the answers of one level (1..count).
struct WordLinkShape {
  int letters = 0;
  int answers = 0;
};

// Both rise with the level: three letters and two answers on the first two levels, seven letters
// at the end with seven Cross and eight Connect answers.
WordLinkShape CrossLevelShape(int level, int count);
WordLinkShape ConnectLevelShape(int level, int count);

// The words a level may ask for: words of the shipped list that also stand in a theme pool and
// among the dictionary's common words (`common`, lower case there: no names), of 3 to
// WORD_LINK_MAX_LETTERS letters, none excluded. The list holds many rare words that would make
// unfair answers (they still count as extra words); the themes hold our everyday ones. Sorted.
std::vector<std::string> WordLinkAnswerWords(const std::set<std::string>& wordList,
                                             const std::vector<LevelTheme>& themes, const WordFilter& filter,
                                             const std::set<std::string>& common);

// Levels 1..plan.count; false with the reason in *error when the words cannot fill a level. No
// two levels of a mode share their wheel, and no answer stands in more than WORD_LINK_MAX_REPEATS. From level 3 on
// about every other level has one coin answer (never the one that takes every letter).
bool BuildCrossLevels(const std::vector<std::string>& words, const WordLinkPlan& plan, std::vector<Nivra::Json>& out,
                      std::string* error);
bool BuildConnectLevels(const std::vector<std::string>& words, const WordLinkPlan& plan, std::vector<Nivra::Json>& out,
                        std::string* error);

// The level file as WordLinkLevels reads it: {"levels": [...]}, one level a line.
std::string WriteWordLinkLevels(const std::vector<Nivra::Json>& levels);
