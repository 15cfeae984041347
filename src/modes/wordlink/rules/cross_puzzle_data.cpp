/*
 * Reads a Cross level's answers from their text form and checks that they fit the grid. Init stops
 * at the first answer that does not parse, but it does not compare the answers with the grid size.
 * GridError makes that comparison, both here, after a snapshot is loaded, and in the model before
 * it allocates cells.
 */
#include "modes/wordlink/rules/cross_puzzle_data.h"

#include <string_view>

#include "data/base_binary_level_data.h"
#include "data/letter_block.h"
#include "data/tables/table_cell_reader.h"
#include "engine/log.h"
#include "modes/wordlink/rules/puzzle_dump.h"

namespace {

constexpr const char* kTag = "Cross";

// Empty fields are kept, so "1:2::" gives four. The views point into the given text, which must
// outlive them.
std::vector<std::string_view> SplitFields(std::string_view text) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (true) {
    size_t colon = text.find(':', start);
    if (colon == std::string_view::npos) {
      fields.push_back(text.substr(start));
      return fields;
    }
    fields.push_back(text.substr(start, colon - start));
    start = colon + 1;
  }
}

// One "x:y:v:word:coin" text; fields past the fifth are not read.
bool ParseAnswer(std::string_view text, CrossAnswerData& answer) {
  std::vector<std::string_view> fields = SplitFields(text);
  if (fields.size() < 5) return false;
  int x = 0, y = 0, v = 0, coin = 0;
  if (!TableCellReader::TryParseInt(fields[0], x) || !TableCellReader::TryParseInt(fields[1], y) ||
      !TableCellReader::TryParseInt(fields[2], v) || !TableCellReader::TryParseInt(fields[4], coin)) {
    return false;
  }
  // The answer is written only after all the numbers have parsed, so a refused text leaves it
  // untouched. "3:0:1:CAT:0" becomes a vertical CAT on cells (3,0), (3,1) and (3,2).
  answer.SetX(x);
  answer.SetY(y);
  answer.SetV(v);
  answer.SetWord(std::string(fields[3]));
  answer.SetCoin(coin);
  return true;
}

}  // namespace

// The end is exclusive: a vertical answer of three letters at (2,1) passes (2,3) but not (2,4).
bool CrossAnswerData::PassPostion(int cellX, int cellY) const {
  const int length = Length();
  if (IsVertical()) return cellX == x && cellY >= y && cellY < y + length;
  return cellY == y && cellX >= x && cellX < x + length;
}

void CrossPuzzleData::Init(PuzzleType type, int levelId, int levelSmallId, const Nivra::Json& json) {
  StartLevel(type, levelId, levelSmallId, json);
  width = level_json::Int(json, "w");
  height = level_json::Int(json, "h");
  for (const std::string& text : level_json::Texts(json, "answers")) {
    CrossAnswerData answer;
    if (!ParseAnswer(text, answer)) {
      RefuseAnswer(kTag, levelId, text, "x:y:v:word:coin");
      return;
    }
    answers.push_back(std::move(answer));
  }
}

void CrossPuzzleData::FromSnapshot(const Nivra::Json& json) {
  BasePuzzleData::FromSnapshot(json);
  // An id of -1 already marks a refused snapshot, so there is no grid to check.
  if (id == -1) return;
  if (std::string error = GridError(); !error.empty()) {
    engine::Log::Error(kTag, "level snapshot refused: " + error);
    id = -1;
    smallId = -1;
  }
}

std::string CrossPuzzleData::GridError() const {
  // The sign tests are needed because -2 x -3 has a positive product. Widening before multiplying
  // keeps two large sizes from overflowing int.
  if (width < 0 || height < 0 || static_cast<long long>(width) * height > MAX_GRID_CELLS) {
    return "grid " + std::to_string(width) + " x " + std::to_string(height) + " is out of range";
  }
  for (const CrossAnswerData& answer : answers) {
    // Letters run right or down from the first, so the first and the last cell bound the answer.
    const long long last = answer.Length() - 1;
    const long long endX = answer.IsVertical() ? answer.X() : answer.X() + last;
    const long long endY = answer.IsVertical() ? answer.Y() + last : answer.Y();
    // An empty answer has last == -1 and covers no cell, so its position is not checked. In a grid
    // 5 wide, a horizontal three-letter answer at x 3 ends at 5 and is refused.
    if (last >= 0 && (answer.X() < 0 || answer.Y() < 0 || endX >= width || endY >= height)) {
      return "answer \"" + answer.Word() + "\" leaves the grid";
    }
  }
  return {};
}

std::optional<CrossAnswerData> CrossPuzzleData::CoinAnswers() const {
  for (const CrossAnswerData& answer : answers) {
    if (answer.Coin() != 0) return answer;
  }
  return std::nullopt;
}
