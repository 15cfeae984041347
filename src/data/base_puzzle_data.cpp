/*
 * Starts a level's play state afresh or restores it from a snapshot, with changes to the found
 * words raising the shared change count.
 */
#include "data/base_puzzle_data.h"

#include <algorithm>

#include "engine/log.h"

void BasePuzzleData::Init(PuzzleType type, int levelId, int levelSmallId, const Nivra::Json& json) {
  // Loaded first, so that identifiers or a combo present in the JSON are overwritten below.
  FromJSON(&json);
  puzzleType = static_cast<int32_t>(type);
  id = levelId;
  smallId = levelSmallId;
  extraFound.clear();
  SetWordFound({});
  combo = 0;
}

void BasePuzzleData::SetWordFound(std::vector<std::string> words) {
  wordsFound = std::move(words);
  FoundCount::Raise();
}

bool BasePuzzleData::AddFoundWord(const std::string& word) {
  if (std::find(wordsFound.begin(), wordsFound.end(), word) != wordsFound.end()) return false;
  wordsFound.push_back(word);
  FoundCount::Raise();
  return true;
}

void BasePuzzleData::FromSnapshot(const Nivra::Json& json) {
  // Loading skips absent keys, so these values stand when the snapshot names no level.
  id = 1;
  smallId = 0;
  // The mapper never throws; a tree that is no object is the unreadable snapshot here.
  if (!json.is_object()) {
    engine::Log::Error("Puzzle", "level snapshot is not a JSON object");
    id = -1;
    smallId = -1;
    return;
  }
  FromJSON(&json);
}
