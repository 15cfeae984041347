#pragma once

#include <set>
#include <string>

#include "data/base_puzzle_data.h"
#include "word_filter.h"

// How many levels of a mode one answer may stand in.
constexpr int WORD_LINK_MAX_REPEATS = 3;

// What is wrong with the Cross or Connect levels that WordLinkLevels serves, "" when nothing.
// Each level is made as the screens make it (WordLinkLevels::GetPuzzleData, then the mode's
// model) and must read, build its grid or rows, and hold 1 to 8 wheel letters and distinct answers
// of the word list (none excluded), each spelled from the wheel's letters and reading its own word
// off its cells. A Cross grid must hang together and show no run of two or more letters that is
// not an answer. Spelling every answer through the model must complete the level. No two levels
// may ask for the same answers, no answer may stand in more than WORD_LINK_MAX_REPEATS levels, and
// every answer must be a common word (in `common`, see CommonWords): never a name. The first few
// problems are named.
std::string CheckWordLinkLevels(PuzzleType type, const std::set<std::string>& wordList, const WordFilter& filter,
                                const std::set<std::string>& common);

// The words of a list in the shipped form (one a line).
std::set<std::string> ReadWordList(const std::string& text);

// The common words of a dictionary in the Debian form (one a line, names with their capital,
// possessives with "'s"): the entries all in lower case, upper-cased as the shipped list has them.
// "Friday" and "Seoul" are left out; "turkey" stands, whatever "Turkey" is.
std::set<std::string> CommonWords(const std::string& dictionaryText);
