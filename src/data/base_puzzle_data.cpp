#include "data/base_puzzle_data.h"

#include "engine/log.h"

void BasePuzzleData::Init(PuzzleType type, int levelId, int levelSmallId, const Nivra::Json& json) {
  FromJSON(&json);
  puzzleType = static_cast<int32_t>(type);
  id = levelId;
  smallId = levelSmallId;
  extraFound.clear();
  wordsFound.clear();
  combo = 0;
}

void BasePuzzleData::FromSnapshot(const Nivra::Json& json) {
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
