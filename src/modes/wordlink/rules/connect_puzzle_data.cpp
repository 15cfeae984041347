/*
 * Reads a Connect level from its JSON into a list of answers, and repairs the row numbers of a
 * resumed one. Init parses each text in turn and gives the answer its list position as index; the
 * model later uses that index to find the answer's row.
 */
#include "modes/wordlink/rules/connect_puzzle_data.h"

#include "core/game_utils.h"
#include "data/base_binary_level_data.h"
#include "data/letter_block.h"
#include "data/tables/table_cell_reader.h"
#include "engine/ascii.h"
#include "engine/log.h"
#include "modes/wordlink/rules/puzzle_dump.h"

namespace {

constexpr const char* kTag = "Connect";

// One "word:coin" text: the word, then the coin after the first colon.
bool ParseAnswer(const std::string& text, ConnectPuzzleData::AnswerData& answer) {
  // "CAT:1" gives the word CAT and coin 1; "CAT" has no colon and is refused.
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  int coin = 0;
  std::string_view coinText = std::string_view(text).substr(colon + 1);
  // A second colon would make the coin field no integer; the word keeps no colon either way.
  if (!TableCellReader::TryParseInt(coinText, coin)) return false;
  answer.SetWord(text.substr(0, colon));
  answer.SetCoin(coin);
  return true;
}

}  // namespace

bool ConnectPuzzleData::AnswerData::IsRight(const std::string& candidate) const {
  return engine::AsciiEqualsIgnoreCase(word, candidate);
}

void ConnectPuzzleData::Init(PuzzleType type, int levelId, int levelSmallId, const Nivra::Json& json) {
  StartLevel(type, levelId, levelSmallId, json);
  for (const std::string& text : level_json::Texts(json, "answers")) {
    AnswerData answer;
    if (!ParseAnswer(text, answer)) {
      // One unreadable text refuses the whole level, not just its own row.
      RefuseAnswer(kTag, levelId, text, "word:coin");
      return;
    }
    // Taken before the push, while the size still equals this answer's own position.
    answer.SetAnswerIndex(static_cast<int>(answers.size()));
    answers.push_back(std::move(answer));
  }
}

bool ConnectPuzzleData::MendAnswerIndices() {
  bool mended = false;
  for (size_t i = 0; i < answers.size(); ++i) {
    // Saved indices 0, 2, 2 become 0, 1, 2, and the result is true.
    if (answers[i].AnswerIndex() == static_cast<int>(i)) continue;
    answers[i].SetAnswerIndex(static_cast<int>(i));
    mended = true;
  }
  return mended;
}
