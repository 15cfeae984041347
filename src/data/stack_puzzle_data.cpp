/*
 * Sets up, saves and restores one level's play state, leaving the desk work to a layout helper
 * made anew for each call over this level's desk. The answer reverse map must be rebuilt before
 * any layout, because the helper is given it.
 */
#include "data/stack_puzzle_data.h"

#include "engine/log.h"

void StackPuzzleData::Init(PuzzleType type, int levelId, int levelSmallId, const Nivra::Json& json) {
  BasePuzzleData::Init(type, levelId, levelSmallId, json);
  MakeAnswerReverseMap();
  InitDeskData();
}

void StackPuzzleData::InitDeskData() { Layout().LayOutLevel(maxCols, answers, freeNum); }

Nivra::Json StackPuzzleData::ToSnapshot() const {
  Nivra::Json json = ToJSON();
  json["deskData"] = deskData.ToJSON();
  return json;
}

void StackPuzzleData::FromSnapshot(const Nivra::Json& json) {
  BasePuzzleData::FromSnapshot(json);
  // Rebuilt even when the saved desk loads, as the map is not in the snapshot and a later shuffle
  // needs it.
  MakeAnswerReverseMap();
  if (json.is_object()) {
    auto it = json.find("deskData");
    if (it != json.end() && deskData.FromJSON(*it)) return;
    engine::Log::Warning("Puzzle",
                         "level snapshot has no readable desk; laying level " + std::to_string(id) + " out afresh");
  }
  InitDeskData();
}

bool StackPuzzleData::CanSpellAnswer() const { return StackDeskLayout::CanSpellAnswer(deskData); }

std::vector<StackPuzzleData::BlockMoveData> StackPuzzleData::Shuffle() { return Layout().Shuffle(freeNum); }

std::optional<std::vector<LetterBlockPtr>> StackPuzzleData::ClearHintBlocks() {
  return StackDeskLayout::ClearHintBlocks(deskData);
}

void StackPuzzleData::MakeAnswerReverseMap() {
  answerReverseMap = StackDeskLayout::MakeAnswerReverseMap(answers, reverse);
}
