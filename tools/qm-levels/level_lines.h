#pragma once

#include <string>

#include "data/stack_binary_levels_data.h"

// The text form of a Stack level file: one {"key": "<level key>", "record": {...}} JSON line per
// level, in file order. It is how levels are kept in the repository and what qm-levels packs.

// The reason a record's JSON form is not a Stack record, or "" when it is one.
std::string CheckStackRecord(const Nivra::Json& record);

// Reads the lines (blank lines skipped; a repeated key keeps the last record) into `out`; false
// with "file:line: reason" in *error at the first bad line.
bool ReadLevelLines(const std::string& text, const std::string& fileName, StackBinaryLevelsData& out,
                    std::string* error);

// The lines of every level of the table, in its enumeration order, each ending in '\n'.
std::string WriteLevelLines(const StackBinaryLevelsData& levels);
