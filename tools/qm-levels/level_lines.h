#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/stack_binary_levels_data.h"
#include "data/stack_puzzle_desk_data.h"

// The text form of a Stack level file: one {"key": "<level key>", "record": {...}} JSON line per
// level, in file order. It is how levels are kept in the repository and what qm-levels packs.

// The reason a record's JSON form is not a Stack record, or "" when it is one.
std::string CheckStackRecord(const Nivra::Json& record);

// The seeds the level checks lay every level out from, the same in every tool and run.
constexpr int kLevelCheckSeedCount = 3;
std::vector<uint32_t> LevelCheckSeeds(int count = kLevelCheckSeedCount);
// Seeds both generators the desk layout draws from, as a level's start finds them.
void SeedLevelLayout(uint32_t seed);
// "" while the desk stands within its rows, else that no draw laid it within them.
std::string CheckDeskWithinRows(const StackPuzzleDeskData& desk);
// What keeps the level's answers off its desk, "" when nothing: as many letters as its places
// (maxCols columns of LimitRow(maxCols) rows) or more, or a start from one of the seeds (laid out
// by the real play state, every draw it makes) that stacks a column past those rows.
std::string CheckStackLevelFits(const StackBinaryLevelData& record, const std::vector<uint32_t>& seeds);

// Reads the lines (blank lines skipped; a repeated key keeps the last record) into `out`; false
// with "file:line: reason" in *error at the first bad line, a level that does not fit its desk
// (CheckStackLevelFits over fitSeeds; its places alone when there are none) included.
bool ReadLevelLines(const std::string& text, const std::string& fileName, StackBinaryLevelsData& out,
                    std::string* error, const std::vector<uint32_t>& fitSeeds = {});

// The lines of every level of the table, in its enumeration order, each ending in '\n'.
std::string WriteLevelLines(const StackBinaryLevelsData& levels);
