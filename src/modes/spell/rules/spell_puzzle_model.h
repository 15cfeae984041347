#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/base_puzzle_model.h"
#include "modes/spell/rules/spell_puzzle_data.h"

// One letter in play: a tile (index = its place in the tile string) or a letter that is no tile
// (index -1: a given letter, a revealed letter, a reference letter).
class SpellLetterModel {
 public:
  // Unselect: free on the rack; Selected: typed into a blank; Exclusion: out of play; Fixed: the
  // given letter of a fixed position.
  enum class State { Unselect = 0, Selected = 1, Exclusion = 2, Fixed = 3 };

  SpellLetterModel(char16_t ch, int index) : ch(ch), index(index) {}

  char16_t Char() const { return ch; }
  void SetChar(char16_t value) { ch = value; }
  int Index() const { return index; }
  void SetIndex(int value) { index = value; }
  State GetState() const { return state; }
  void SetState(State value) { state = value; }

 private:
  char16_t ch;
  int index;
  State state = State::Unselect;
};
using SpellLetterModelPtr = std::shared_ptr<SpellLetterModel>;

enum class SpellResultType { Right = 0, Extra = 1, DuplicateExtra = 2, Error = 3 };

struct SpellResult {
  SpellResultType type = SpellResultType::Error;
  // The spelled word; empty for Error.
  std::string word;
};

enum class SpellHintResultType { Invalid = 0, Exclude = 1, Spell = 2 };

struct SpellHintResult {
  SpellHintResultType type = SpellHintResultType::Invalid;
  // The positions revealed (Spell).
  std::vector<int> hintTargetBlanksIndex;
  // The tiles excluded (Exclude).
  std::vector<SpellLetterModelPtr> exclusionLetters;
};

// The Spell rules over one small level: where a tapped tile goes, what a full word is worth, which
// tiles a hint or an extra word removes, which blank a hint reveals. Every change is written into
// the data at once. Moving views is the board screen's work; the model knows nothing of views.
//
// Letter models are shared: the model holds them and the screen may keep them (one view per tile)
// for as long as it likes. Init once per data; a second Init makes new models.
class SpellPuzzleModel : public BasePuzzleModel {
 public:
  // Builds the tile and target letter models from the data. A damaged snapshot (lists that do not
  // match the target, tile indices that name no tile, a tile typed twice, a blank letter whose every
  // tile is excluded) is mended to a playable board and logged; CanBeFinished tells whether it could be.
  void Init(BasePuzzleData* data) override;
  // Whether the tiles in play hold one tile for each blank's letter, as exclusion always leaves
  // them: false only for data no mending makes playable (tiles missing from the tile string).
  bool CanBeFinished() const { return finishable; }

  // The bound data as Spell data; null when it is another mode's.
  SpellPuzzleData* PuzzleData() const;
  // One model per tile, in tile-index order.
  const std::vector<SpellLetterModelPtr>& SelectLetters() const { return selectLetters; }
  // One entry per position: the given letter, the last tile typed there, or none.
  const std::vector<SpellLetterModelPtr>& TargetLetters() const { return targetLetters; }

  // ---- positions (false outside the word) ----
  // The target's letter at the position; 0 outside the word.
  char16_t GetTargetChar(int index) const { return Inside(index) ? targetUnits[static_cast<size_t>(index)] : u'\0'; }
  int TargetLength() const { return static_cast<int>(targetUnits.size()); }
  bool IsBlankFixed(int index) const;
  bool IsBlankFilled(int index) const;
  bool IsBlankHinted(int index) const;
  bool HintBlank(int blankIndex);
  bool IsBlankFillRight(int index) const;
  bool IsFilledRight(int index) const { return IsBlankFillRight(index); }
  int GetLetterIndex(const SpellLetterModel* letter) const;
  bool IsFillFull() const;
  bool IsSpellingComplete() const { return IsFillFull(); }
  bool CanSpell() const { return !IsFillFull(); }

  // ---- typing ----
  // Puts the model at a blank and records its tile index; leaves the model's state alone. Nothing
  // happens outside the word or at a fixed position.
  void FillLetter(int index, const SpellLetterModelPtr& letter);
  // The model at the position (Selected turns back to Unselect); the blank becomes empty.
  SpellLetterModelPtr UnfillLetter(int index);
  // Types the tile into the leftmost free blank; that position, or -1 (nothing changed) when full.
  int PushLetter(const SpellLetterModelPtr& letter);
  // The typed word so far, "_" at a blank without a tile.
  std::string GetSpelledWord() const;
  std::vector<SpellLetterModelPtr> GetSpelledLettersNoFixed() const;
  // Empties blanks; with keepRightLetters the leading run of right typed tiles before position
  // maxKeepLetters stays. Returns the first blank not kept (0 when all were kept, or without keep).
  int ClearSpelledLetters(bool keepRightLetters, int maxKeepLetters, std::vector<SpellLetterModelPtr>& unfillLetters);

  // ---- counts and lists ----
  int GetBlankNoFixedCount() const;
  int GetSelectLetterNoExcludeCount() const;
  std::vector<SpellLetterModelPtr> GetLettersNotExclusion() const;
  // A new model (target letter, -1, Unselect) per blank, in position order.
  std::vector<SpellLetterModelPtr> GetBlankLetters() const;
  bool CanHintBlank() const;
  // -1: the leftmost unhinted blank; a position: itself when it is an unhinted blank. -1 for none.
  int FindBlankCanHint(int blankIndex) const;

  // ---- exclusion ----
  // One candidate per letter of subset is protected (matched by letter), then exclusionCount random
  // candidates leave play.
  std::vector<SpellLetterModelPtr> Exclude(const std::vector<SpellLetterModelPtr>& letters,
                                           const std::vector<SpellLetterModelPtr>& subset, int exclusionCount);
  // The same protection; then the listed models that are still candidates leave play.
  std::vector<SpellLetterModelPtr> Exclude(const std::vector<SpellLetterModelPtr>& letters,
                                           const std::vector<SpellLetterModelPtr>& subset,
                                           const std::vector<SpellLetterModelPtr>& exclusionList);
  // Over the tiles in play, protecting one tile per blank letter; records the excluded tiles.
  std::vector<SpellLetterModelPtr> ExcludeLetters(int exclusionCount);
  std::vector<SpellLetterModelPtr> ExcludeLetters(const std::vector<SpellLetterModelPtr>& exclusionList);
  // After an extra word: its typed tiles that the blanks do not need leave play.
  std::vector<SpellLetterModelPtr> ExcludeExtra(const std::vector<SpellLetterModelPtr>& extraWordLetters) {
    return ExcludeLetters(extraWordLetters);
  }

  // ---- judging and hints ----
  // Judges the typed word; records nothing (the screen adds extra and found words).
  SpellResult CheckResult() const;
  // Hint1 (blankIndex -1) or Hint2 (a tapped position); other types never apply.
  bool CanUseHint(HintType hintType, int blankIndex) const;
  SpellHintResult UseHint(HintType hintType, int blankIndex);

  // Offered without a caller.
  bool CanHintExclude() const;
  bool CanUseHintForBlank(int blankIndex) const { return IsBlankHinted(blankIndex); }
  SpellLetterModelPtr FindLetterCanSpell(int blankIndex) const;

 private:
  bool Inside(int index) const { return index >= 0 && index < static_cast<int>(targetUnits.size()); }
  // Every position hinted, fixed or holding the right letter.
  bool CheckAllHint() const;
  void RecordExcluded(const std::vector<SpellLetterModelPtr>& excluded);
  // Puts excluded tiles back into play, latest exclusion first, while a blank's letter lacks a tile
  // in play; true when it changed any. Sets finishable.
  bool ReturnNeededTiles();

  std::vector<SpellLetterModelPtr> selectLetters;
  std::vector<SpellLetterModelPtr> targetLetters;
  // The target's letters, kept beside the data's text for position lookups.
  std::u16string targetUnits;
  bool finishable = false;
};
