#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "modes/wordlink/rules/word_link_puzzle_data.h"

// One answer of a Cross level: its word and where it lies in the grid. Cells are addressed
// [x, y], x the column and y the row; letter i lies at (x, y + i) when vertical, else (x + i, y).
class CrossAnswerData : public WordLinkAnswer {
 public:
  static constexpr int Horizontal = 0;
  static constexpr int Vertical = 1;

  // Exact, case-sensitive equality with the word.
  bool IsRight(const std::string& candidate) const { return candidate == word; }
  bool PassPostion(int cellX, int cellY) const;

  int X() const { return x; }
  void SetX(int value) { x = value; }
  int Y() const { return y; }
  void SetY(int value) { y = value; }
  int V() const { return v; }
  void SetV(int value) { v = value; }
  bool IsVertical() const { return v == Vertical; }

  bool operator==(const CrossAnswerData&) const = default;

  template <class Vis>
  void VisitJSD(Vis& visitor) {
    JSD(visitor, word);
    JSD(visitor, x);
    JSD(visitor, y);
    JSD(visitor, v);
    JSD(visitor, coin);
  }

 private:
  int32_t x = 0;
  int32_t y = 0;
  int32_t v = Horizontal;
};

// A cell of the progress: revealed by a hint (a hint step) or filled by a spelled answer (a spell
// step).
struct CrossCellStep {
  int32_t x = 0;
  int32_t y = 0;
  int X() const { return x; }
  int Y() const { return y; }
  template <class V>
  void VisitJSD(V& v) {
    JSD(v, x);
    JSD(v, y);
  }
};
using CrossHintStep = CrossCellStep;
using CrossSpellStep = CrossCellStep;

// A Cross level and the player's progress in it. Progress is kept as the cells revealed and filled,
// in order, so a snapshot replays into the same grid (CrossPuzzleModel builds the grid).
//
// The level JSON ("letters", "w", "h", "answers" as "x:y:v:word:coin" texts) differs from the
// snapshot JSON ("width", "height", answers as objects), which is the by-name form of the members.
class CrossPuzzleData : public WordLinkPuzzleData<CrossAnswerData, CrossHintStep, CrossSpellStep> {
 public:
  // Refuses bigger grids: no level comes near it, and a damaged size must not exhaust memory.
  static constexpr long long MAX_GRID_CELLS = 1 << 16;

  // A level whose answers do not read leaves the data without answers and LevelError() set; the
  // level cannot be played (the model builds no grid for it).
  void Init(PuzzleType type, int levelId, int levelSmallId, const Nivra::Json& json) override;
  // A snapshot whose grid cannot be built (a size out of range, an answer leaving the grid) is
  // refused like an unreadable one: id and smallId -1, so the level is started afresh.
  void FromSnapshot(const Nivra::Json& json) override;
  Nivra::Json ToJSON() const override { return Nivra::JSDUtils::SerializeToJSON(*this); }
  bool FromJSON(const Nivra::Json* json) override { return Nivra::JSDUtils::Load(json, *this); }

  // Why the grid cannot be built from these answers, or empty when it can.
  std::string GridError() const;

  void AddHintStep(int cellX, int cellY) { hintSteps.push_back({cellX, cellY}); }
  void AddSpellStep(int cellX, int cellY) { spellSteps.push_back({cellX, cellY}); }

  int Width() const { return width; }
  int Height() const { return height; }
  // The first answer in level order that carries coins, or none.
  std::optional<CrossAnswerData> CoinAnswers() const;
  int HintCount() const { return static_cast<int>(hintSteps.size()); }

  template <class V>
  void VisitJSD(V& v) {
    BasePuzzleData::VisitJSD(v);
    JSD(v, letters);
    JSD(v, width);
    JSD(v, height);
    JSD(v, answers);
    JSD(v, hintSteps);
    JSD(v, spellSteps);
    JSD(v, hint1);
    JSD(v, hint2);
    JSD(v, hint3);
  }

 private:
  int32_t width = 0;
  int32_t height = 0;
};
