#pragma once

#include <functional>
#include <memory>

#include "data/base_puzzle_data.h"
#include "data/mode_record_file.h"
#include "data/puzzle_record.h"

// Where a mode that the level bundle and the player data do not hold (Cross, Connect, Spell) keeps its
// levels and its player's record. The mode registers its source once at start-up; the puzzle manager,
// the player data and scene routing answer for the mode through it, so the screens shared by every
// mode (hall, map, level clear) need not know which mode keeps what where.
//
// The Stack mode is never registered: the puzzle manager and the player data hold it themselves.
struct PuzzleModeSource {
  std::function<int()> maxLevel;
  // A new play state of the level; null when there is none.
  std::function<std::unique_ptr<BasePuzzleData>(int level, int smallLevel)> puzzleData;
  std::function<PuzzleRecord*()> record;
  // Writes the record where the mode keeps it.
  std::function<RecordWrite()> saveRecord;
  // Keeps the written record as it stands until the predicate answers true (ModeRecordFile::HoldUntil).
  std::function<void(std::function<bool()> booked)> holdRecord;
};

class PuzzleModeSources {
 public:
  // Replaces the type's source; the Stack type is refused (logged).
  static void Register(PuzzleType type, PuzzleModeSource source);
  static void Unregister(PuzzleType type);

  // Each answers as a mode without levels or record when the type has no source (or the source leaves
  // that part empty): 0, null, null, NoRecord.
  static int MaxLevel(PuzzleType type);
  static std::unique_ptr<BasePuzzleData> PuzzleData(PuzzleType type, int level, int smallLevel);
  static PuzzleRecord* Record(PuzzleType type);
  // Written when the mode's record reached the disk (a refused write stays due in the file layer).
  [[nodiscard]] static RecordWrite SaveRecord(PuzzleType type);
  // Nothing for a mode without a record.
  static void HoldRecordUntil(PuzzleType type, std::function<bool()> booked);
};
