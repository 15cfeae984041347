/*
 * Converts between level lines in text and the table of levels, and checks that levels fit their
 * desks. Reading takes each line through parsing, the shape check, the conversion to a record and
 * the fit check before adding it to the table; writing goes straight from the table to text. The
 * fit check plays out real level starts, reseeding generators that are shared with other code, so
 * their state changes whenever it runs with seeds.
 */
#include "level_lines.h"

#include <algorithm>
#include <cstdint>
#include <sstream>

#include "core/game_utils.h"
#include "core/json_text.h"
#include "data/stack_puzzle_data.h"
#include "engine/random.h"

using Nivra::Json;

// Answers with the first problem found. Unknown fields are refused before missing ones are looked
// for, so a misspelt name is reported as itself.
std::string CheckStackRecord(const Json& record) {
  if (!record.is_object()) return "\"record\" is not an object";
  static const char* const kInts[] = {"freeNum", "maxCols", "freeReverseRate", "reverseRate"};
  auto isInt32 = [](const Json& v) {
    if (!v.is_number_integer()) return false;
    // The parser keeps non-negative integers as unsigned, so they are compared at 64 bits before
    // any narrowing: 2147483647 passes and 2147483648 does not. Negative ones take the signed path
    // below.
    if (v.is_number_unsigned()) return v.get<uint64_t>() <= 0x7FFFFFFFu;
    const auto i = v.get<int64_t>();
    return i >= INT32_MIN && i <= INT32_MAX;
  };
  for (auto it = record.begin(); it != record.end(); ++it) {
    const std::string& k = it.key();
    if (k != "sentence" && k != "answers" && k != "reverse" && k != kInts[0] && k != kInts[1] && k != kInts[2] &&
        k != kInts[3])
      return "unknown field \"" + k + "\"";
  }
  for (const char* k : kInts) {
    if (!record.contains(k)) return std::string("missing field \"") + k + "\"";
    if (!isInt32(record[k])) return std::string("\"") + k + "\" is not a 32-bit integer";
  }
  if (!record.contains("sentence") || !record["sentence"].is_string()) return "\"sentence\" is missing or not a text";
  if (!record.contains("answers") || !record["answers"].is_array()) return "\"answers\" is missing or not an array";
  if (!record.contains("reverse") || !record["reverse"].is_array()) return "\"reverse\" is missing or not an array";
  for (const auto& a : record["answers"])
    if (!a.is_string()) return "\"answers\" holds a value that is not a text";
  for (const auto& r : record["reverse"])
    if (!isInt32(r)) return "\"reverse\" holds a value that is not a 32-bit integer";
  if (record["answers"].size() != record["reverse"].size()) return "\"answers\" and \"reverse\" differ in length";
  return "";
}

// Multiples of one constant: a count of 3 gives 104729, 209458 and 314187. A count of 0 gives an
// empty list, which leaves only the count of places in the fit check.
std::vector<uint32_t> LevelCheckSeeds(int count) {
  std::vector<uint32_t> seeds;
  for (int s = 1; s <= count; ++s) seeds.push_back(static_cast<uint32_t>(s * 104729));
  return seeds;
}

// Must run right before a layout, since any draw in between shifts the result. The second
// generator gets a different seed, so the two do not start from the same number: seed 1 gives it
// 7920. The unsigned product simply wraps on large seeds.
void SeedLevelLayout(uint32_t seed) {
  engine::Random::InitState(seed);
  GameUtils::Random().Seed(seed * 7919u + 1u);
}

std::string CheckDeskWithinRows(const StackPuzzleDeskData& desk) {
  const int rows = StackPuzzleDeskData::LimitRow(desk.GetMaxCols());
  if (desk.Rows() <= rows) return "";
  return "no draw laid the answers within " + std::to_string(rows) + " rows (the lowest stands " +
         std::to_string(desk.Rows()) + ")";
}

// Counts letters first, which needs no layout, and only then lays the level out once per seed,
// stopping at the first that fails.
std::string CheckStackLevelFits(const StackBinaryLevelData& record, const std::vector<uint32_t>& seeds) {
  std::size_t letters = 0;
  for (const auto& a : record.answers) letters += ToLetterUnits(a).size();
  // A column count outside the range is clamped before use, so a maxCols of 0 is counted as one
  // column.
  const int cols = std::clamp(record.maxCols, 1, StackPuzzleDeskData::MAX_COLS);
  const int rows = StackPuzzleDeskData::LimitRow(cols);
  const std::size_t places = static_cast<std::size_t>(cols) * rows;
  // Letters that take every place stand within the rows only in a draw that packs them without a
  // gap, and some starts make no such draw among all their tries: no few seeds can vouch for them.
  if (letters >= places)
    return std::to_string(letters) + (letters > places ? " letters pass the " : " letters fill all ") +
           std::to_string(places) + " places of the desk (" + std::to_string(cols) + " columns of " +
           std::to_string(rows) + " rows)";
  for (uint32_t seed : seeds) {
    SeedLevelLayout(seed);
    // A fresh state for each seed keeps one layout from affecting the next. Seeding has to come
    // before Init, which draws the layout.
    StackPuzzleData data;
    data.Init(PuzzleType::MainStack, 0, 0, *record.ToJSON());
    if (std::string problem = CheckDeskWithinRows(data.GetDeskData()); !problem.empty())
      return "seed " + std::to_string(seed) + ": " + problem;
  }
  return "";
}

// Stops at the first bad line, but the levels before it are already in `out`, so a caller that
// gets false should not use the table. `error` must not be null: each failing return assigns to
// it, then yields false through the comma operator.
bool ReadLevelLines(const std::string& text, const std::string& fileName, StackBinaryLevelsData& out,
                    std::string* error, const std::vector<uint32_t>& fitSeeds) {
  std::istringstream lines(text);
  std::string line;
  // Blank lines are counted too, so the number in a message matches the line in the file.
  for (int number = 1; std::getline(lines, line); ++number) {
    // Files with CRLF line ends leave a '\r' that getline does not remove.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    const std::string where = fileName + ":" + std::to_string(number) + ": ";
    std::string reason;
    auto json = JsonText::Parse(line, &reason);
    if (!json) return *error = where + "not JSON (" + reason + ")", false;
    // Exactly two fields, both named, means that no extra field can slip through unnoticed.
    if (!json->is_object() || json->size() != 2 || !json->contains("key") || !json->contains("record"))
      return *error = where + "expected {\"key\": ..., \"record\": ...}", false;
    if (!(*json)["key"].is_string()) return *error = where + "\"key\" is not a text", false;
    if (reason = CheckStackRecord((*json)["record"]); !reason.empty()) return *error = where + reason, false;
    StackBinaryLevelData record;
    // Converted only after the shape check, so the fields are known to be there with the right
    // types.
    record.FromJSON((*json)["record"]);
    if (reason = CheckStackLevelFits(record, fitSeeds); !reason.empty())
      return *error = where + "level " + (*json)["key"].get<std::string>() + ": " + reason, false;
    out.AddLevelData((*json)["key"].get<std::string>(), record);
  }
  return true;
}

// Does no checks of its own, so a level that does not fit is still written, though reading it back
// would refuse it. An empty table gives an empty text.
std::string WriteLevelLines(const StackBinaryLevelsData& levels) {
  std::string out;
  for (const auto& [key, record] : levels.levelsData) {
    Json line = Json::object();
    line["key"] = key;
    line["record"] = *record.ToJSON();
    out += JsonText::Dump(line);
    out += '\n';
  }
  return out;
}
