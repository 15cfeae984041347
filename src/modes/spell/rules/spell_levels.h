#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/mode_record_file.h"
#include "data/puzzle_record.h"
#include "data/sentence_spell_binary_levels_data.h"
#include "modes/spell/rules/spell_puzzle_data.h"

// Where the Spell mode's levels and progress come from, since the level bundle and the player data
// hold them for the Stack mode only.
//
// Levels: the JSON file LEVELS_FILE in the streaming assets, {"levels": [level, ...]}, level n at
// entry n - 1, each in the JSON form of SentenceSpellBinaryLevelData. It is read on first use; a
// level that does not hold together (blank markers that do not pair up, a format brace, a blank count
// that differs from its small levels, a small level whose tiles the board cannot lay out) is logged
// and left out with every level after it, so the levels stay numbered as written.
//
// Progress: one PuzzleRecord kept in its own file, RECORD_FILE in the persistent data folder (saved
// like the other saves: scrambled, with a backup), so the live player data does not change shape.
class SpellLevels {
 public:
  static constexpr const char* LEVELS_FILE = "main_spell_levels.json";
  static constexpr const char* RECORD_FILE = "/main_spell_record.json";
  static constexpr int MIN_TILES = 3;
  static constexpr int MAX_TILES = 16;

  // ---- levels ----
  static int GetMaxLevel();
  // The level's record; null outside 1 .. GetMaxLevel().
  static const SentenceSpellBinaryLevelData* GetBinaryLevelData(int level);
  // A new play state of the level's small level; null when there is none.
  static std::unique_ptr<SpellPuzzleData> GetPuzzleData(int level, int smallLevel);
  // Replaces the levels (tests, tools); they are checked as the file's are.
  static void SetLevels(std::vector<SentenceSpellBinaryLevelData> levels);
  // Forgets the levels and the record; both are read again on next use.
  static void Reset();

  // The blanks of a stored sentence ("I ##love## you" has one, "love"); nullopt when the markers do
  // not pair up, a blank is empty or the sentence holds a brace.
  static std::optional<std::vector<std::string>> SentenceBlanks(const std::string& sentence);

  // ---- progress ----
  // The record, read from its file on first use (a fresh one when there is none).
  static PuzzleRecord& Record();
  // Writes the record to its file. A refused write stays due in the file layer, which writes it again
  // on the saving logic's next tick.
  [[nodiscard]] static RecordWrite SaveRecord();
  static std::filesystem::path RecordPath();

  // Makes these levels and this record what the puzzle manager and the player data answer for Spell.
  static void RegisterSource();
};
