#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/base_puzzle_data.h"
#include "data/stack_desk_layout.h"
#include "data/stack_puzzle_desk_data.h"

// The play state of one Stack level: the level's fields from its record, the hint counters of this
// level, the desk, and the snapshot that resumes an unfinished level.
//
// The level fields carry the record's JSON names ("freeNum", "maxCols", ...), so a record's JSON
// initialises them directly through Init. The desk is saved under "deskData".
class StackPuzzleData : public BasePuzzleData {
 public:
  using BlockMoveData = StackPuzzleDeskData::BlockMoveData;

  StackPuzzleData() = default;
  StackPuzzleData(const StackPuzzleData&) = delete;
  StackPuzzleData& operator=(const StackPuzzleData&) = delete;

  // The record fills the level fields; the hint counters of a new level stay 0; the desk is laid out.
  void Init(PuzzleType type, int levelId, int levelSmallId, const Nivra::Json& json) override;
  // A fresh layout of the level's answers (drawn to the log).
  void InitDeskData();
  Nivra::Json ToSnapshot() const override;
  // A snapshot without a readable desk keeps its found words and counters and is laid out afresh.
  void FromSnapshot(const Nivra::Json& json) override;
  Nivra::Json ToJSON() const override { return Nivra::JSDUtils::SerializeToJSON(*this); }
  bool FromJSON(const Nivra::Json* json) override { return Nivra::JSDUtils::Load(json, *this); }

  // --- Desk play the model strings together --------------------------------------------------
  // Whether some unspelled answer can be read (one draw of the global generator when one can).
  bool CanSpellAnswer() const;
  // Re-lays the unspelled answers with the desk's own tiles; the tiles that changed place.
  std::vector<BlockMoveData> Shuffle();
  // The shown tiles of the Hint1 line in progress, which then ends; none when no line is in progress.
  std::optional<std::vector<LetterBlockPtr>> ClearHintBlocks();

  const std::string& Sentence() const { return sentence; }
  void SetSentence(std::string value) { sentence = std::move(value); }
  int Hint1() const { return hint1; }
  void SetHint1(int value) { hint1 = value; }
  int Hint2() const { return hint2; }
  void SetHint2(int value) { hint2 = value; }
  int Hint3() const { return hint3; }
  void SetHint3(int value) { hint3 = value; }
  int FreeNum() const { return freeNum; }
  int MaxCols() const { return maxCols; }
  const std::vector<std::string>& Answers() const { return answers; }
  StackPuzzleDeskData& GetDeskData() { return deskData; }
  const StackPuzzleDeskData& GetDeskData() const { return deskData; }

  template <class V>
  void VisitJSD(V& v) {
    BasePuzzleData::VisitJSD(v);
    JSD(v, freeNum);
    JSD(v, maxCols);
    JSD(v, freeReverseRate);
    JSD(v, reverseRate);
    JSD(v, sentence);
    JSD(v, answers);
    JSD(v, reverse);
    JSD(v, hint1);
    JSD(v, hint2);
    JSD(v, hint3);
  }

 private:
  friend class StackPuzzleModel;

  void MakeAnswerReverseMap();
  StackDeskLayout Layout() { return StackDeskLayout(deskData, freeReverseRate, reverseRate, answerReverseMap); }

  int32_t freeNum = 0;
  int32_t maxCols = 0;
  int32_t freeReverseRate = 0;
  int32_t reverseRate = 0;
  std::string sentence;
  std::vector<std::string> answers;
  std::vector<int32_t> reverse;
  int32_t hint1 = 0;
  int32_t hint2 = 0;
  int32_t hint3 = 0;
  // Rebuilt from answers and reverse; not saved.
  StackDeskLayout::ReverseMap answerReverseMap;
  StackPuzzleDeskData deskData;
};
