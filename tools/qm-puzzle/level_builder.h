#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/stack_binary_levels_data.h"

// One theme of content/levels/themes.txt: the level's title line and its pool of answers.
struct LevelTheme {
  std::string title;
  std::vector<std::string> words;
  int line = 0;
};

// Reads the themes file; false with the reason (file:line) in *error on a malformed block or word.
bool ParseThemes(const std::string& text, const std::string& fileName, std::vector<LevelTheme>& themes,
                 std::string* error);

struct LevelPlan {
  int count = 3000;
  // Fewest levels between two uses of one theme; 0 means half the number of themes.
  int minTitleGap = 0;
  std::uint32_t seed = 20240611u;
};

// The number of answers of a level: two on the first levels, then rising with the level to nine at
// the last one; never lower than on an earlier level.
int AnswerCount(int level, int count);

// The Stack levels 1..plan.count, drawn from the themes with difficulty rising with the level:
// more and longer answers, a wider desk, a larger free group and more reversed words. No two levels
// share their set of answers, and a theme comes back only after plan.minTitleGap levels. Every
// answer is 3 to 8 upper-case letters, no longer than the level's maxCols, unique in its level, and
// every level's answers fit its desk (CheckStackLevelFits).
// The draw is the same with any compiler and standard library. False with the reason in *error
// when the themes cannot fill a level.
bool BuildLevels(const std::vector<LevelTheme>& themes, const LevelPlan& plan, StackBinaryLevelsData& out,
                 std::string* error);

// What is wrong with a level table as the game ships it, "" when nothing: keys other than "1" to
// "count" in order, an answer that is not 3 to 8 letters A to Z, longer than maxCols or repeated in
// its level, reverse flags that do not match the answers, two levels with the same set of answers.
std::string CheckLevelTable(const StackBinaryLevelsData& levels, int count);

// Lays the level out with the real play state from each seed and plays it to the end by reading
// answers off the desk (the automatic reshuffle included). "" when its answers fit its desk, the
// desk and every reshuffle of it stand within the rows, and it completes every time; else what went
// wrong.
std::string CheckLevelSolvable(int level, const StackBinaryLevelData& record, const std::vector<uint32_t>& seeds);
