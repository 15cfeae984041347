/*
 * Stacks a level's answers into the desk's columns by random draws, and re-lays the remaining
 * answers with the same tiles on a reshuffle. Both paths meet in InsertAllAnswers, which splits
 * the answers into an ordinary and a free group, lays them one by one and, if the desk was empty
 * at the start, draws again when the result is too high. A reshuffle must first take the tiles off
 * the desk, both to allow those further draws and to remember where each tile stood. The static
 * helpers at the end work on hints and spelled answers and lay nothing.
 */
#include "data/stack_desk_layout.h"

#include <algorithm>
#include <unordered_map>

#include "core/game_utils.h"
#include "engine/log.h"
#include "engine/random.h"

namespace {

constexpr const char* kTag = "StackDesk";
// Far more than any shipped level needs: a full desk's overflow is a rare draw.
constexpr int kMaxLayingAttempts = 64;

}  // namespace

StackDeskLayout::StackDeskLayout(StackPuzzleDeskData& desk, int freeReverseRate, int reverseRate,
                                 const ReverseMap& answerReverseMap)
    : desk_(desk), freeReverseRate_(freeReverseRate), reverseRate_(reverseRate), answerReverseMap_(answerReverseMap) {}

StackDeskLayout::ReverseMap StackDeskLayout::MakeAnswerReverseMap(const std::vector<std::string>& answers,
                                                                  const std::vector<int>& reverse) {
  ReverseMap map;
  const size_t n = std::min(answers.size(), reverse.size());
  for (size_t i = 0; i < n; ++i) map[answers[i]] = reverse[i];
  return map;
}

void StackDeskLayout::LayOutLevel(int maxCols, const std::vector<std::string>& answers, int freeNum) {
  desk_.Clear();
  desk_.InitStackList(maxCols);
  desk_.SetAnswers(answers);
  InsertAllAnswers(answers, freeNum, nullptr);
  // The drawing gives the level's answers away: a detail line, kept off a player's console. Drawing
  // it costs more than laying the desk out, so only when the line goes anywhere.
  if (engine::Log::Filter() <= engine::LogLevel::Debug) engine::Log::Debug(kTag, desk_.Dump());
}

void StackDeskLayout::InsertAllAnswers(const std::vector<std::string>& answers, int freeNum,
                                       const AnswerBlocksMap* answerToBlocksMap) {
  const int count = static_cast<int>(answers.size());
  if (count == 0) return;

  // A draw may leave no candidate within the rows for an answer, whose fallback then stacks a
  // column past them, off the screen. Laid on an empty desk (a new level, a reshuffle), the answers
  // are laid again with further draws until every column stands within the rows; a desk that
  // cannot hold them at all (a damaged level record) keeps the lowest of its draws, the one that
  // leaves the fewest rows out of sight.
  const bool fromEmpty = desk_.Cols() == 0;
  const int rows = StackPuzzleDeskData::LimitRow(desk_.GetMaxCols());
  std::vector<StackPuzzleDeskData::Column> lowest;
  int lowestRows = 0;
  for (int attempt = 1;; ++attempt) {
    // The split is made anew for each attempt, so the order of the answers changes as well as
    // their places.
    LayAnswers(answers, SplitAnswers(count, freeNum), answerToBlocksMap);
    const int laid = desk_.Rows();
    if (!fromEmpty) return;
    if (drawHook_) drawHook_(laid);
    if (laid <= rows) return;
    // A tie keeps the earlier draw. If the limit is 10 rows and the draws stand at 13, 11, 12 and
    // 11, the second one is kept.
    if (lowest.empty() || laid < lowestRows) {
      lowest = desk_.TakeStackList();
      lowestRows = laid;
    } else {
      // Called only to empty the desk for the next attempt; the columns of this draw are dropped.
      desk_.TakeStackList();
    }
    if (attempt == kMaxLayingAttempts) {
      // The desk was emptied just above, even on the last attempt, so the kept columns have to be
      // put back.
      desk_.PutStackList(std::move(lowest));
      engine::Log::Error(kTag, "no draw laid the answers within " + std::to_string(rows) + " rows; the lowest of " +
                                   std::to_string(kMaxLayingAttempts) + " stands " + std::to_string(lowestRows) +
                                   " rows");
      return;
    }
  }
}

void StackDeskLayout::LayAnswers(const std::vector<std::string>& answers, const LayingOrder& order,
                                 const AnswerBlocksMap* answerToBlocksMap) {
  const int count = static_cast<int>(answers.size());
  // Half the answers, rounded up, are meant to stand vertically: 7 answers give budgets of 4 and
  // 3. The budgets only steer the choice, and the actual split may differ.
  int vCount = (count + 1) / 2;
  int hCount = count - vCount;
  // Working room kept from layout to layout (the content check lays out thousands of levels);
  // every answer refills it.
  thread_local std::vector<InsertablePosition> vPos;
  thread_local std::vector<InsertablePosition> hPos;
  thread_local std::vector<LetterBlockPtr> tiles;

  auto lay = [&](int index, bool isFree) {
    const std::string& answer = answers[index];
    tiles.clear();
    const std::vector<LetterBlockPtr>* given = nullptr;
    if (answerToBlocksMap != nullptr) {
      auto it = answerToBlocksMap->find(index);
      if (it != answerToBlocksMap->end()) given = &it->second;
    }
    if (given != nullptr) {
      // Copies the pointers, so the desk receives the very tiles it held before.
      // CollectChangedPositions recognises them by address, so making equal new tiles here would
      // lose every move.
      tiles = *given;
    } else {
      for (char16_t c : ToLetterUnits(answer)) tiles.push_back(LetterBlock::CreateFromChar(c));
    }
    // When this answers false, the answer is not laid, and neither a draw nor a budget is spent on
    // it.
    if (!desk_.GetAvaliablePosition(static_cast<int>(tiles.size()), StackPuzzleDeskData::InsertDir::Undefined, isFree,
                                    vPos, hPos)) {
      return;
    }
    InsertablePosition position = SelectOneInsertablePosition(vCount, hCount, vPos, hPos);
    auto flag = answerReverseMap_.find(answer);
    bool reversed = GetReverseState(isFree, flag == answerReverseMap_.end() ? 0 : flag->second);
    desk_.InsertAnswer(tiles, position, reversed);
  };

  // The free group comes last, so its candidates are sought on a desk that already holds the
  // ordinary answers.
  for (int index : order.ordinary) lay(index, false);
  for (int index : order.freeGroup) lay(index, true);
  // The room keeps its size, not the tiles: they belong to the desk.
  tiles.clear();
}

StackDeskLayout::LayingOrder StackDeskLayout::SplitAnswers(int count, int freeNum) {
  LayingOrder order;
  if (count <= 0) return order;
  std::vector<int> rest;
  rest.reserve(count - 1);
  for (int i = 1; i < count; ++i) rest.push_back(i);
  GameUtils::Shuffle(rest);
  order.freeGroup.push_back(0);
  // freeNum comes from the level file: at most 1 means the first answer alone (and no overflow).
  const size_t freeGroupSize = freeNum <= 1 ? 1 : static_cast<size_t>(freeNum) - 1;
  size_t next = 0;
  // With 6 answers and a freeNum of 4 the group size is 3. If the shuffled rest is 3, 5, 1, 2, 4,
  // inserting at the front gives a free group of 5, 3, 0 and leaves 1, 2, 4 as ordinary. A freeNum
  // larger than the list simply makes every answer free.
  while (order.freeGroup.size() < freeGroupSize && next < rest.size()) {
    order.freeGroup.insert(order.freeGroup.begin(), rest[next++]);
  }
  order.ordinary.assign(rest.begin() + static_cast<std::ptrdiff_t>(next), rest.end());
  return order;
}

StackDeskLayout::InsertablePosition StackDeskLayout::SelectOneInsertablePosition(
    int& vCount, int& hCount, const std::vector<InsertablePosition>& vPos,
    const std::vector<InsertablePosition>& hPos) {
  auto vertical = [&]() {
    --vCount;
    // Relies on Range never returning its upper bound, which would index past the end.
    return vPos[engine::Random::Range(0, static_cast<int>(vPos.size()))];
  };
  // While both budgets last and vertical candidates exist, a draw above 0.5 goes vertical and the
  // rest go horizontal. A spent horizontal budget forces vertical, and a spent vertical one skips
  // the draw.
  if (!vPos.empty() && vCount >= 1) {
    float r = engine::Random::Value();
    if (r > 0.5f || hCount <= 0) return vertical();
  }
  // Reached with the horizontal budget possibly spent: an available place counts for more than the
  // budget, which then drops below 0.
  if (!hPos.empty()) {
    --hCount;
    return hPos[engine::Random::Range(0, static_cast<int>(hPos.size()))];
  }
  if (!vPos.empty()) return vertical();
  // With no candidate in either direction the answer still gets a place, and the budgets stay as
  // they are. This is the fallback that can push a column past the rows and make InsertAllAnswers
  // draw again.
  return {StackPuzzleDeskData::InsertDir::Vertical, 0, 0};
}

bool StackDeskLayout::GetReverseState(bool isFree, int reverse) const {
  if (reverse != 1) return false;
  // With a rate of 30, draws from 0 to 29 reverse the answer; 0 never does and 100 always does.
  return engine::Random::Range(0, 100) < (isFree ? freeReverseRate_ : reverseRate_);
}

std::vector<StackDeskLayout::BlockMoveData> StackDeskLayout::Shuffle(int freeNum) {
  std::vector<std::string> words = desk_.GetLeftAnswersWord();
  // Taking the tiles leaves the desk empty, which lets InsertAllAnswers repeat its draw. The pool
  // must live until the end, since it holds the old places that the moves are measured from.
  std::vector<PooledBlock> pool = CollectLeftBlocks();
  AnswerBlocksMap blocks = FetchAnswerBlocks(words, pool);
  InsertAllAnswers(words, freeNum, &blocks);
  return CollectChangedPositions(pool);
}

std::vector<StackDeskLayout::PooledBlock> StackDeskLayout::CollectLeftBlocks() {
  std::vector<PooledBlock> pool;
  std::vector<StackPuzzleDeskData::Column> columns = desk_.TakeStackList();
  for (int x = 0; x < static_cast<int>(columns.size()); ++x) {
    for (int y = 0; y < static_cast<int>(columns[x].size()); ++y) {
      // Empty cells are skipped, so the later steps can use each pooled tile without a null test.
      if (columns[x][y]) pool.push_back({std::move(columns[x][y]), x, y, false});
    }
  }
  return pool;
}

StackDeskLayout::AnswerBlocksMap StackDeskLayout::FetchAnswerBlocks(const std::vector<std::string>& words,
                                                                    std::vector<PooledBlock>& pool) const {
  AnswerBlocksMap map;
  int madeAnew = 0;
  for (int i = 0; i < static_cast<int>(words.size()); ++i) {
    // Keyed by the word's index in words, the same list InsertAllAnswers is given; sorting or
    // filtering one without the other would hand answers the wrong tiles.
    std::vector<LetterBlockPtr>& tiles = map[i];
    for (char16_t c : ToLetterUnits(words[i])) {
      auto it =
          std::find_if(pool.begin(), pool.end(), [c](const PooledBlock& p) { return !p.taken && p.block->Char == c; });
      if (it != pool.end()) {
        it->taken = true;
        // The pointer is copied and not moved, because the pool entry must still name its tile
        // when the changed places are collected.
        tiles.push_back(it->block);
      } else {
        tiles.push_back(LetterBlock::CreateFromChar(c));
        ++madeAnew;
      }
    }
  }
  const auto leftOver = std::count_if(pool.begin(), pool.end(), [](const PooledBlock& p) { return !p.taken; });
  if (madeAnew > 0 || leftOver > 0) {
    engine::Log::Error(kTag, "reshuffle: the desk did not match its answers: " + std::to_string(madeAnew) +
                                 " tile(s) made anew, " + std::to_string(leftOver) + " left off");
  }
  return map;
}

std::vector<StackDeskLayout::BlockMoveData> StackDeskLayout::CollectChangedPositions(
    const std::vector<PooledBlock>& pool) const {
  std::unordered_map<const LetterBlock*, const PooledBlock*> before;
  before.reserve(pool.size());
  // Points into the pool's own storage, so the pool must not grow or be reordered while this map
  // is in use.
  for (const PooledBlock& p : pool) before.emplace(p.block.get(), &p);
  std::vector<BlockMoveData> moves;
  const auto& columns = desk_.GetStackList();
  for (int x = 0; x < static_cast<int>(columns.size()); ++x) {
    for (int y = 0; y < static_cast<int>(columns[x].size()); ++y) {
      const LetterBlockPtr& tile = columns[x][y];
      auto it = before.find(tile.get());
      // Skips tiles made anew, which have no earlier place, and empty cells, since no null was
      // ever pooled.
      if (it == before.end()) continue;
      // A tile that went from column 2, row 3 to column 0, row 3 is reported with both places; one
      // that landed where it stood is left out.
      if (it->second->x != x || it->second->y != y) moves.push_back({tile, it->second->x, it->second->y, x, y});
    }
  }
  return moves;
}

bool StackDeskLayout::CanSpellAnswer(const StackPuzzleDeskData& desk) { return desk.FindOneLeftAnswer().has_value(); }

std::optional<std::vector<LetterBlockPtr>> StackDeskLayout::ClearHintBlocks(StackPuzzleDeskData& desk) {
  if (!desk.GetHintData().IsDetermined()) return std::nullopt;
  // Fetched before Clear, which ends the line these tiles belong to.
  std::vector<LetterBlockPtr> tiles = desk.GetHintedBlocks();
  desk.GetHintData().Clear();
  return tiles;
}

bool StackDeskLayout::RemoveAnswerFromLeft(StackPuzzleDeskData& desk, const std::string& answer) {
  for (auto& a : desk.GetAnswersData()) {
    if (!a.IsSpelled() && a.Answer() == answer) {
      // Stops at the first match, so an answer that occurs twice needs two calls to be fully
      // spelled.
      a.BeSpelled();
      return true;
    }
  }
  return false;
}
