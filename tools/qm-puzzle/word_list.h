#pragma once

#include <string>
#include <vector>

#include "data/stack_binary_levels_data.h"
#include "level_builder.h"
#include "word_filter.h"

// The extra-word list as the game ships it: upper-case words of 3 letters or more, A to Z only,
// sorted and unique, one per line ending in '\n'.

// The list made from a dictionary: its plain words (lower-case a to z only, so no names,
// abbreviations, possessives or accented words) of three letters or more, plus every word of the
// themes, less the excluded ones.
std::string BuildWordList(const std::string& dictionary, const std::vector<LevelTheme>& themes,
                          const WordFilter& filter);

// What is wrong with a shipped list, "" when nothing: a line out of form or order, excluded words
// (the first few named), an answer of the levels that is not in it.
std::string CheckWordList(const std::string& list, const WordFilter& filter, const StackBinaryLevelsData& levels);
