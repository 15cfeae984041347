#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/stack_puzzle_desk_data.h"

// The Stack play state's side of the desk: stacking a level's answers into columns (the free group,
// vertical and horizontal answers, reversed words), re-laying the desk when nothing can be read,
// and the small hint and answer helpers over it.
//
// A layout is a short-lived view over one desk and the level's reverse rules, made for the length
// of a call by the play state that owns both; it keeps references to them and must not outlive
// them.
//
// Random draws: the order of the ordinary answers comes from GameUtils::Shuffle; every other draw
// (direction, candidate and reverse per answer, in that order) from engine::Random.
class StackDeskLayout {
 public:
  using InsertablePosition = StackPuzzleDeskData::InsertablePosition;
  using BlockMoveData = StackPuzzleDeskData::BlockMoveData;
  // Answer text -> reverse flag (1: the answer may be laid reversed).
  using ReverseMap = std::map<std::string, int>;
  // Answer index (into the list being laid) -> the tiles to lay for it, in letter order.
  using AnswerBlocksMap = std::unordered_map<int, std::vector<LetterBlockPtr>>;

  StackDeskLayout(StackPuzzleDeskData& desk, int freeReverseRate, int reverseRate, const ReverseMap& answerReverseMap);
  StackDeskLayout(const StackDeskLayout&) = delete;
  StackDeskLayout& operator=(const StackDeskLayout&) = delete;

  // Each answer's flag; a repeated answer keeps its last flag, answers without a flag have none.
  static ReverseMap MakeAnswerReverseMap(const std::vector<std::string>& answers, const std::vector<int>& reverse);

  // A level laid out afresh on an empty desk (then drawn to the log).
  void LayOutLevel(int maxCols, const std::vector<std::string>& answers, int freeNum);
  // Adds the answers to the desk as it stands. answerToBlocksMap (may be null) gives the tiles of
  // an answer by its index in answers; the others get new tiles.
  void InsertAllAnswers(const std::vector<std::string>& answers, int freeNum, const AnswerBlocksMap* answerToBlocksMap);
  // The order answers are laid in, by index: the ordinary group in shuffled order, then the free
  // group (up to freeNum - 2 further shuffled answers, then answer 0, which is always free).
  struct LayingOrder {
    std::vector<int> ordinary;
    std::vector<int> freeGroup;
  };
  static LayingOrder SplitAnswers(int count, int freeNum);
  // Picks a vertical or a horizontal candidate, steering by the two budgets (which may go below 0).
  static InsertablePosition SelectOneInsertablePosition(int& vCount, int& hCount,
                                                        const std::vector<InsertablePosition>& vPos,
                                                        const std::vector<InsertablePosition>& hPos);
  // Draws only for a reversible answer.
  bool GetReverseState(bool isFree, int reverse) const;

  // Takes every tile off the desk and lays the unspelled answers again with those same tiles.
  // Reports the tiles that changed place. On a desk that does not match its answers (logged once)
  // a letter no tile can give gets a new tile, which is not in the moves, and tiles no answer
  // needs are left off the desk.
  std::vector<BlockMoveData> Shuffle(int freeNum);

  // Test hook: told the rows of every draw laid on an empty desk (a new level, a reshuffle) as it
  // is judged, so a test can hold the kept desk to the draws made. Kept for this layout's life
  // only; empty by default.
  using DrawHook = std::function<void(int rows)>;
  void SetDrawHookForTesting(DrawHook hook) { drawHook_ = std::move(hook); }

  // Whether some unspelled answer can be read (one draw when one can).
  static bool CanSpellAnswer(const StackPuzzleDeskData& desk);
  // The shown tiles of the Hint1 line in progress, after which the line is ended; none when no
  // line is in progress.
  static std::optional<std::vector<LetterBlockPtr>> ClearHintBlocks(StackPuzzleDeskData& desk);
  // Marks the first unspelled answer of that text as spelled; false when there is none.
  static bool RemoveAnswerFromLeft(StackPuzzleDeskData& desk, const std::string& answer);

 private:
  // One draw of the whole layout: the answers in that order onto the desk as it stands.
  void LayAnswers(const std::vector<std::string>& answers, const LayingOrder& order,
                  const AnswerBlocksMap* answerToBlocksMap);

  struct PooledBlock {
    LetterBlockPtr block;
    int x = 0;
    int y = 0;
    bool taken = false;
  };

  std::vector<PooledBlock> CollectLeftBlocks();
  AnswerBlocksMap FetchAnswerBlocks(const std::vector<std::string>& words, std::vector<PooledBlock>& pool) const;
  std::vector<BlockMoveData> CollectChangedPositions(const std::vector<PooledBlock>& pool) const;

  StackPuzzleDeskData& desk_;
  int freeReverseRate_;
  int reverseRate_;
  const ReverseMap& answerReverseMap_;
  DrawHook drawHook_;
};
