#pragma once

#include <map>
#include <memory>
#include <optional>

#include "core/jsd_utils.h"
#include "data/base_puzzle_data.h"
#include "data/mode_record_file.h"
#include "data/puzzle_record.h"

// The level data and the player's records of the dormant Cross and Connect modes, which the puzzle
// manager and the player data keep for the Stack mode only.
//
// Levels: the text resource "wordlink/main_cross_levels" or "wordlink/main_connect_levels" (under the
// streaming assets' Resources folder), a JSON object {"levels": [level, ...]} whose entry i is level
// i + 1 in the form the mode's puzzle data reads; read once on first use. A missing or damaged file
// leaves the mode without levels (logged). Tests and tools may set the levels directly.
//
// Records: one PuzzleRecord per mode in its own file in the persistent data folder (CROSS_RECORD_FILE,
// CONNECT_RECORD_FILE; scrambled, with a backup), so the player data file keeps its shape.
class WordLinkLevels {
 public:
  static constexpr const char* CROSS_RESOURCE = "wordlink/main_cross_levels";
  static constexpr const char* CONNECT_RESOURCE = "wordlink/main_connect_levels";
  static constexpr const char* CROSS_RECORD_FILE = "/main_cross_record.json";
  static constexpr const char* CONNECT_RECORD_FILE = "/main_connect_record.json";

  // The level's JSON, or none for a mode without word-link levels or a level outside its list.
  static std::optional<Nivra::Json> GetLevelJson(PuzzleType type, int level);
  // The level's puzzle data (CrossPuzzleData or ConnectPuzzleData); none where GetLevelJson has none.
  static std::unique_ptr<BasePuzzleData> GetPuzzleData(PuzzleType type, int level, int smallLevel);
  static int LevelCount(PuzzleType type);
  // Replaces the mode's levels (entry i is level i + 1).
  static void SetLevels(PuzzleType type, std::vector<Nivra::Json> levels);
  // Forgets the levels and the records read, so the next use reads the files again.
  static void Reset();

  // The mode's record, read from its file on first use; none for the Stack and Spell modes.
  static PuzzleRecord* GetRecord(PuzzleType type);
  // Writes the mode's record to its file. A refused write stays due in the file layer, which writes it
  // again on the saving logic's next tick.
  [[nodiscard]] static RecordWrite SaveRecord(PuzzleType type);

  // Makes both modes' levels and records what the puzzle manager and the player data answer for them.
  static void RegisterSources();
};
