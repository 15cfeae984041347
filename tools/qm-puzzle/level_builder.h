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

// The Stack levels, 1..count, drawn deterministically from the themes with difficulty rising with
// the level: more and longer answers, a wider desk, a larger free group and more reversed words.
// Every answer is 3 to 8 upper-case letters, no longer than the level's maxCols, unique in its level.
bool BuildLevels(const std::vector<LevelTheme>& themes, int count, StackBinaryLevelsData& out, std::string* error);

// The extra-word list: the dictionary's plain words (lower-case a to z only, so no names,
// abbreviations, possessives or accented words) of three letters or more, minus the excluded ones,
// plus every answer; upper case, sorted, one per line.
std::string BuildWordList(const std::string& dictionary, const std::vector<std::string>& excluded,
                          const StackBinaryLevelsData& levels);

// Lays the level out with the real play state from each seed and plays it to the end by reading
// answers off the desk (the automatic reshuffle included). "" when it completes every time, else
// what went wrong.
std::string CheckLevelSolvable(int level, const StackBinaryLevelData& record, const std::vector<uint32_t>& seeds);
