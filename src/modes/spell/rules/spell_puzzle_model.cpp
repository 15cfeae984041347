/*
 * Runs the play on one word: it sets up the tiles, puts them into blanks, excludes them, judges
 * the word and applies hints. Init must come first; it rebuilds the tile and position lists from
 * the saved SpellPuzzleData and mends entries that do not fit. After that, typing, hints and
 * ExcludeLetters also write to that data, so a snapshot can restore the board. A typed tile is one
 * shared object in both selectLetters and targetLetters, so a state set through either list shows
 * in both.
 */
#include "modes/spell/rules/spell_puzzle_model.h"

#include <algorithm>
#include <map>

#include "data/letter_block.h"
#include "engine/log.h"
#include "engine/random.h"
#include "modes/spell/rules/letter_exclusion.h"
#include "modes/wordlink/rules/mode_user_data.h"

namespace {

// Handed to LetterExclusion as the way to read the character of a tile.
char16_t CharOf(const SpellLetterModel& letter) { return letter.Char(); }

constexpr const char* kTag = "Spell";
using State = SpellLetterModel::State;

// A per-position list of the wrong length (a damaged snapshot) is cut or padded to the target.
template <class List, class Value>
bool FitToLength(List& list, size_t length, Value fill) {
  // The return value tells Init whether the list had to change, which decides if the board is
  // logged as mended.
  if (list.size() == length) return false;
  list.resize(length, fill);
  return true;
}

}  // namespace

void SpellPuzzleModel::Init(BasePuzzleData* data) {
  BasePuzzleModel::Init(data);
  // Cleared before the data is checked, so a failed Init leaves an empty board and not the letters
  // of the previous word.
  selectLetters.clear();
  targetLetters.clear();
  targetUnits.clear();
  finishable = false;
  SpellPuzzleData* spell = PuzzleData();
  if (spell == nullptr) {
    engine::Log::Error(kTag, "the model was given no Spell level");
    return;
  }
  const std::string where = "level " + std::to_string(spell->GetId()) + "-" + std::to_string(spell->GetSmallId());
  targetUnits = ToLetterUnits(spell->Target());
  const size_t length = targetUnits.size();
  // The lists must have the target's length before the loops below index them by position. The |=
  // does not short-circuit, so each list is fitted even when an earlier one was already changed.
  bool mended = FitToLength(spell->BlanksHintState(), length, false);
  mended |= FitToLength(spell->BlanksFixedState(), length, false);
  mended |= FitToLength(spell->BlanksFilledState(), length, -1);

  const std::u16string tiles = ToLetterUnits(spell->SelectLetters());
  selectLetters.reserve(tiles.size());
  // The second argument is the tile index, the same number that the filled and exclusion lists
  // store.
  for (size_t i = 0; i < tiles.size(); ++i)
    selectLetters.push_back(std::make_shared<SpellLetterModel>(tiles[i], static_cast<int>(i)));

  auto& exclusion = spell->ExclusionLettersIndex();
  // Indices outside the tile string are dropped here because the loop below and ReturnNeededTiles
  // use the rest as subscripts unchecked.
  const auto badExclusion = std::remove_if(exclusion.begin(), exclusion.end(), [&](int32_t index) {
    return index < 0 || index >= static_cast<int>(selectLetters.size());
  });
  if (badExclusion != exclusion.end()) {
    exclusion.erase(badExclusion, exclusion.end());
    mended = true;
  }
  for (int32_t index : exclusion) selectLetters[static_cast<size_t>(index)]->SetState(State::Exclusion);

  auto& filled = spell->BlanksFilledState();
  const auto& fixed = spell->BlanksFixedState();
  // Marks tiles that already sit in a blank. If two positions name tile 2, the first keeps it and
  // the later one is emptied, since one tile cannot be in two places.
  std::vector<bool> typed(selectLetters.size(), false);
  targetLetters.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    if (fixed[i]) {
      // A given letter gets its own object with index -1, because it comes from the word and uses
      // up no tile.
      auto given = std::make_shared<SpellLetterModel>(targetUnits[i], -1);
      given->SetState(State::Fixed);
      targetLetters.push_back(std::move(given));
      // A fixed position must hold no tile index, or IsBlankFilled would report it as typed.
      if (filled[i] != -1) {
        filled[i] = -1;
        mended = true;
      }
      continue;
    }
    const int tile = filled[i];
    if (tile == -1) {
      targetLetters.push_back(nullptr);
      continue;
    }
    if (tile < 0 || tile >= static_cast<int>(selectLetters.size()) || typed[static_cast<size_t>(tile)]) {
      filled[i] = -1;
      targetLetters.push_back(nullptr);
      mended = true;
      continue;
    }
    typed[static_cast<size_t>(tile)] = true;
    const SpellLetterModelPtr& model = selectLetters[static_cast<size_t>(tile)];
    // Placement runs after exclusion, so a tile that the data lists as both excluded and typed
    // ends up Selected.
    model->SetState(State::Selected);
    targetLetters.push_back(model);
  }
  // Comes last because it counts tiles by their final states; it also sets finishable.
  mended |= ReturnNeededTiles();
  if (mended) engine::Log::Warning(kTag, where + ": the saved board did not match its word and was mended");
  if (!finishable) engine::Log::Warning(kTag, where + ": its tiles cannot fill its blanks");
}

// Puts excluded tiles back when the blanks could not be filled without them, and returns whether
// it did so. For a fully open "look" with only l, o and k in play, one o is lacking, so the most
// recently excluded o returns.
bool SpellPuzzleModel::ReturnNeededTiles() {
  SpellPuzzleData* spell = PuzzleData();
  // What each blank letter still lacks once the tiles in play are counted against it.
  std::map<char16_t, int> lacking;
  for (size_t i = 0; i < targetUnits.size(); ++i) {
    // Fixed positions are left out, as their letters need no tile.
    if (!spell->BlanksFixedState()[i]) ++lacking[targetUnits[i]];
  }
  for (const SpellLetterModelPtr& tile : selectLetters) {
    auto it = lacking.find(tile->Char());
    // Typed tiles count as in play wherever they sit. The test for more than 0 keeps spare copies
    // from pushing a count below zero, which the comparisons with 0 further down rely on.
    if (tile->GetState() != State::Exclusion && it != lacking.end() && it->second > 0) --it->second;
  }
  auto& exclusion = spell->ExclusionLettersIndex();
  std::vector<bool> returned(selectLetters.size(), false);
  bool any = false;
  // Goes from the latest exclusion back, so that older ones stay excluded if a later copy is
  // enough.
  for (auto it = exclusion.rbegin(); it != exclusion.rend(); ++it) {
    const SpellLetterModelPtr& tile = selectLetters[static_cast<size_t>(*it)];
    auto need = lacking.find(tile->Char());
    // The state test passes over tiles that are typed, and tiles that a repeated entry has already
    // brought back, so no tile is counted twice.
    if (tile->GetState() != State::Exclusion || need == lacking.end() || need->second == 0) continue;
    tile->SetState(State::Unselect);
    --need->second;
    returned[static_cast<size_t>(*it)] = any = true;
  }
  if (any) {
    // Removal waits until the walk is over, since erasing would disturb the reverse iterators. It
    // works by tile, so repeated entries of a returned tile go together.
    exclusion.erase(std::remove_if(exclusion.begin(), exclusion.end(),
                                   [&](int32_t index) { return returned[static_cast<size_t>(index)]; }),
                    exclusion.end());
  }
  // True when no blank letter lacks a tile, and also when the word has no open blank, as the map
  // is then empty.
  finishable = std::all_of(lacking.begin(), lacking.end(), [](const auto& entry) { return entry.second == 0; });
  return any;
}

// Gives null both when no data is set and when the data is of another type, which is what the null
// tests in the methods below are for.
SpellPuzzleData* SpellPuzzleModel::PuzzleData() const { return dynamic_cast<SpellPuzzleData*>(puzzleData); }

// ---- positions ---------------------------------------------------------------------------------

bool SpellPuzzleModel::IsBlankFixed(int index) const {
  SpellPuzzleData* spell = PuzzleData();
  return spell && Inside(index) && spell->BlanksFixedState()[static_cast<size_t>(index)];
}

// The data's tile index decides, not targetLetters, which can still hold the letter of a blank
// that UnfillLetter has emptied.
bool SpellPuzzleModel::IsBlankFilled(int index) const {
  SpellPuzzleData* spell = PuzzleData();
  return spell && Inside(index) && spell->BlanksFilledState()[static_cast<size_t>(index)] != -1;
}

bool SpellPuzzleModel::IsBlankHinted(int index) const {
  SpellPuzzleData* spell = PuzzleData();
  return spell && Inside(index) && spell->BlanksHintState()[static_cast<size_t>(index)];
}

// Sets the mark without asking whether the blank is fixed or already hinted, and returns true in
// those cases too. UseHint picks the position with FindBlankCanHint beforehand.
bool SpellPuzzleModel::HintBlank(int blankIndex) {
  SpellPuzzleData* spell = PuzzleData();
  if (!spell || !Inside(blankIndex)) return false;
  spell->BlanksHintState()[static_cast<size_t>(blankIndex)] = true;
  return true;
}

bool SpellPuzzleModel::IsBlankFillRight(int index) const {
  if (!IsBlankFilled(index)) return false;
  const SpellLetterModelPtr& letter = targetLetters[static_cast<size_t>(index)];
  // Compares characters and not tiles, so either of two equal tiles is right in the blank.
  return letter && letter->Char() == targetUnits[static_cast<size_t>(index)];
}

int SpellPuzzleModel::GetLetterIndex(const SpellLetterModel* letter) const {
  for (size_t i = 0; i < targetLetters.size(); ++i) {
    // Matches the object itself, not its character. The null test matters because empty positions
    // hold null and would otherwise match a null argument. A letter taken back by UnfillLetter is
    // still found at its old position until another one is put there.
    if (targetLetters[i].get() == letter && letter != nullptr) return static_cast<int>(i);
  }
  return -1;
}

// Tells only that no open blank is empty; the letters may still be wrong.
bool SpellPuzzleModel::IsFillFull() const {
  for (int i = 0; i < static_cast<int>(targetUnits.size()); ++i) {
    if (!IsBlankFixed(i) && !IsBlankFilled(i)) return false;
  }
  return true;
}

// ---- typing ------------------------------------------------------------------------------------

void SpellPuzzleModel::FillLetter(int index, const SpellLetterModelPtr& letter) {
  // Records the placement in both lists but leaves the state of the tile alone, so the caller has
  // to set Selected as PushLetter does. A null letter, a fixed position or one outside the word
  // changes nothing.
  SpellPuzzleData* spell = PuzzleData();
  if (!spell || !letter || !Inside(index) || IsBlankFixed(index)) return;
  targetLetters[static_cast<size_t>(index)] = letter;
  spell->BlanksFilledState()[static_cast<size_t>(index)] = letter->Index();
}

SpellLetterModelPtr SpellPuzzleModel::UnfillLetter(int index) {
  SpellPuzzleData* spell = PuzzleData();
  if (!spell || !Inside(index)) return nullptr;
  SpellLetterModelPtr letter = targetLetters[static_cast<size_t>(index)];
  // Only a Selected tile becomes free again; a Fixed or Exclusion state stays as it is.
  if (letter && letter->GetState() == State::Selected) letter->SetState(State::Unselect);
  spell->BlanksFilledState()[static_cast<size_t>(index)] = -1;
  // targetLetters keeps its pointer, so the data's -1 is what marks the blank as empty from here
  // on.
  return letter;
}

// Takes the leftmost open blank, so gaps are filled before the end of the word. With positions 0
// and 2 of "love" filled, the next letter goes to 1. When no blank is open it returns -1 and the
// tile keeps its state.
int SpellPuzzleModel::PushLetter(const SpellLetterModelPtr& letter) {
  if (!letter) return -1;
  for (int i = 0; i < static_cast<int>(targetUnits.size()); ++i) {
    if (IsBlankFixed(i) || IsBlankFilled(i)) continue;
    FillLetter(i, letter);
    letter->SetState(State::Selected);
    return i;
  }
  return -1;
}

std::string SpellPuzzleModel::GetSpelledWord() const {
  std::string word;
  for (int i = 0; i < static_cast<int>(targetUnits.size()); ++i) {
    const SpellLetterModelPtr& letter = targetLetters[static_cast<size_t>(i)];
    // Each empty blank becomes '_', so the positions stay aligned: "love" without its third letter
    // reads "lo_e".
    if ((IsBlankFixed(i) || IsBlankFilled(i)) && letter) AppendLetterUnit(word, letter->Char());
    else word += '_';
  }
  return word;
}

std::vector<SpellLetterModelPtr> SpellPuzzleModel::GetSpelledLettersNoFixed() const {
  std::vector<SpellLetterModelPtr> letters;
  for (int i = 0; i < static_cast<int>(targetUnits.size()); ++i) {
    if (!IsBlankFixed(i) && IsBlankFilled(i)) letters.push_back(targetLetters[static_cast<size_t>(i)]);
  }
  return letters;
}

// With keepRightLetters, keeps the leading run of right letters and takes back all typed letters
// after it, right or wrong. For "love" typed as "lave" with a limit of 4, l stays, a, v and e are
// returned in unfillLetters, and the result is 1, the position where the run ended. The result is
// 0 when nothing was to be kept and also when the run never broke.
int SpellPuzzleModel::ClearSpelledLetters(bool keepRightLetters, int maxKeepLetters,
                                          std::vector<SpellLetterModelPtr>& unfillLetters) {
  unfillLetters.clear();
  int result = 0;
  bool keep = keepRightLetters;
  for (int i = 0; i < static_cast<int>(targetUnits.size()); ++i) {
    if (IsBlankFixed(i)) continue;
    if (!IsBlankFilled(i)) {
      if (keep) result = i;
      keep = false;
      continue;
    }
    const SpellLetterModelPtr& letter = targetLetters[static_cast<size_t>(i)];
    // The limit is compared with the position in the word, so fixed letters before it count toward
    // it.
    if (keep && i < maxKeepLetters && IsBlankFillRight(i) && letter->GetState() == State::Selected) continue;
    if (keep) result = i;
    unfillLetters.push_back(UnfillLetter(i));
    keep = false;
  }
  return result;
}

// ---- counts and lists --------------------------------------------------------------------------

int SpellPuzzleModel::GetBlankNoFixedCount() const {
  int count = 0;
  for (int i = 0; i < static_cast<int>(targetUnits.size()); ++i) count += IsBlankFixed(i) ? 0 : 1;
  return count;
}

int SpellPuzzleModel::GetSelectLetterNoExcludeCount() const {
  return static_cast<int>(std::count_if(selectLetters.begin(), selectLetters.end(), [](const SpellLetterModelPtr& l) {
    return l->GetState() != State::Exclusion;
  }));
}

std::vector<SpellLetterModelPtr> SpellPuzzleModel::GetLettersNotExclusion() const {
  std::vector<SpellLetterModelPtr> letters;
  for (const SpellLetterModelPtr& letter : selectLetters) {
    if (letter->GetState() != State::Exclusion) letters.push_back(letter);
  }
  return letters;
}

// The letters the blanks call for, as new objects with index -1: they are no tiles and serve only
// to tell the exclusion which characters are needed.
std::vector<SpellLetterModelPtr> SpellPuzzleModel::GetBlankLetters() const {
  std::vector<SpellLetterModelPtr> letters;
  for (int i = 0; i < static_cast<int>(targetUnits.size()); ++i) {
    if (!IsBlankFixed(i))
      letters.push_back(std::make_shared<SpellLetterModel>(targetUnits[static_cast<size_t>(i)], -1));
  }
  return letters;
}

bool SpellPuzzleModel::CanHintBlank() const { return FindBlankCanHint(-1) != -1; }

// With -1, returns the first open blank from the left that is not yet hinted. With a position,
// answers for that one alone and does not look for another. A blank with a typed letter can still
// be hinted.
int SpellPuzzleModel::FindBlankCanHint(int blankIndex) const {
  if (blankIndex == -1) {
    for (int i = 0; i < static_cast<int>(targetUnits.size()); ++i) {
      if (!IsBlankFixed(i) && !IsBlankHinted(i)) return i;
    }
    return -1;
  }
  return Inside(blankIndex) && !IsBlankFixed(blankIndex) && !IsBlankHinted(blankIndex) ? blankIndex : -1;
}

// ---- exclusion ---------------------------------------------------------------------------------

std::vector<SpellLetterModelPtr> SpellPuzzleModel::Exclude(const std::vector<SpellLetterModelPtr>& letters,
                                                           const std::vector<SpellLetterModelPtr>& subset,
                                                           int exclusionCount) {
  // Changes the tile states only. The caller must pass the result to RecordExcluded, as
  // ExcludeLetters does, or a restored board would have these tiles back in play.
  std::vector<SpellLetterModelPtr> excluded = LetterExclusion::SelectRandom(letters, subset, exclusionCount, CharOf);
  for (const SpellLetterModelPtr& letter : excluded) letter->SetState(State::Exclusion);
  return excluded;
}

std::vector<SpellLetterModelPtr> SpellPuzzleModel::Exclude(const std::vector<SpellLetterModelPtr>& letters,
                                                           const std::vector<SpellLetterModelPtr>& subset,
                                                           const std::vector<SpellLetterModelPtr>& exclusionList) {
  // The same steps with a given list in place of a random choice.
  std::vector<SpellLetterModelPtr> excluded = LetterExclusion::SelectListed(letters, subset, exclusionList, CharOf);
  for (const SpellLetterModelPtr& letter : excluded) letter->SetState(State::Exclusion);
  return excluded;
}

// Appends in order of exclusion, which ReturnNeededTiles relies on to bring back the latest tiles
// first.
void SpellPuzzleModel::RecordExcluded(const std::vector<SpellLetterModelPtr>& excluded) {
  SpellPuzzleData* spell = PuzzleData();
  if (!spell) return;
  for (const SpellLetterModelPtr& letter : excluded) spell->ExclusionLettersIndex().push_back(letter->Index());
}

std::vector<SpellLetterModelPtr> SpellPuzzleModel::ExcludeLetters(int exclusionCount) {
  // Only tiles still in play are offered, so one that is already excluded is not recorded a second
  // time.
  std::vector<SpellLetterModelPtr> excluded = Exclude(GetLettersNotExclusion(), GetBlankLetters(), exclusionCount);
  RecordExcluded(excluded);
  return excluded;
}

std::vector<SpellLetterModelPtr> SpellPuzzleModel::ExcludeLetters(
    const std::vector<SpellLetterModelPtr>& exclusionList) {
  std::vector<SpellLetterModelPtr> excluded = Exclude(GetLettersNotExclusion(), GetBlankLetters(), exclusionList);
  RecordExcluded(excluded);
  return excluded;
}

// ---- judging and hints -------------------------------------------------------------------------

bool SpellPuzzleModel::CheckAllHint() const {
  // A revealed blank counts only with the right letter in it: the letter a hint shows is no tile.
  for (int i = 0; i < static_cast<int>(targetUnits.size()); ++i) {
    // Fixed positions count as right, so a word with no open blank passes.
    if (!IsBlankFixed(i) && !IsBlankFillRight(i)) return false;
  }
  return true;
}

SpellResult SpellPuzzleModel::CheckResult() const {
  SpellResult result;
  SpellPuzzleData* spell = PuzzleData();
  if (!spell) return result;
  const std::string word = GetSpelledWord();
  // The target is tested before the extra words, so the answer is never reported as an extra word.
  // A word that is neither leaves the result as it was constructed.
  if (CheckAllHint() || spell->IsRight(word)) {
    // The answer found is the target, whatever the tiles spelled it.
    result.type = SpellResultType::Right;
    result.word = spell->Target();
  } else if (IsExtraWord(word)) {
    result.type = IsDuplicateExtraWord(word) ? SpellResultType::DuplicateExtra : SpellResultType::Extra;
    result.word = word;
  }
  return result;
}

bool SpellPuzzleModel::CanUseHint(HintType hintType, int blankIndex) const {
  switch (hintType) {
    // The first hint is of use while there are more tiles in play than open blanks, or else while
    // some blank can still be revealed.
    case HintType::Hint1: return GetSelectLetterNoExcludeCount() > GetBlankNoFixedCount() || CanHintBlank();
    case HintType::Hint2: return FindBlankCanHint(blankIndex) != -1;
    default: return false;
  }
}

SpellHintResult SpellPuzzleModel::UseHint(HintType hintType, int blankIndex) {
  SpellHintResult result;
  SpellPuzzleData* spell = PuzzleData();
  // The mode has two hints; a third kind must not change the board uncounted.
  if (!spell || (hintType != HintType::Hint1 && hintType != HintType::Hint2)) return result;

  const int inPlay = GetSelectLetterNoExcludeCount();
  // Hint1 normally removes tiles, but with no tile to spare, such as 4 blanks and 4 tiles in play,
  // it reveals a blank as Hint2 does.
  if (hintType == HintType::Hint2 || GetBlankNoFixedCount() >= inPlay) {
    const int position = FindBlankCanHint(blankIndex);
    // Returns before the counters below, so a hint that finds no blank to reveal is not counted.
    if (position == -1) return result;
    HintBlank(position);
    result.type = SpellHintResultType::Spell;
    result.hintTargetBlanksIndex.push_back(position);
  } else {
    const int length = static_cast<int>(targetUnits.size());
    // Aims to leave two tiles more than the word has letters, fixed ones included. With 4 letters
    // and 9 tiles in play it asks for 9 - 4 - 2 = 3; with 6 or fewer in play it asks for one at a
    // time.
    const int exclusionCount = inPlay > length + 2 ? inPlay - length - 2 : 1;
    result.type = SpellHintResultType::Exclude;
    result.exclusionLetters = ExcludeLetters(exclusionCount);
  }
  // Counted twice on purpose: in this small level's own data, and by puzzle type in ModeUserData.
  if (hintType == HintType::Hint1) spell->SetHint1(spell->Hint1() + 1);
  else spell->SetHint2(spell->Hint2() + 1);
  ModeUserData::CountHintUse(spell->GetPuzzleType(), hintType);
  return result;
}

// The same comparison by which UseHint decides that Hint1 excludes tiles.
bool SpellPuzzleModel::CanHintExclude() const { return GetBlankNoFixedCount() < GetSelectLetterNoExcludeCount(); }

// Returns the first free tile with the character this position needs. Null also when matching
// tiles exist but are all typed or excluded.
SpellLetterModelPtr SpellPuzzleModel::FindLetterCanSpell(int blankIndex) const {
  if (!Inside(blankIndex)) return nullptr;
  for (const SpellLetterModelPtr& letter : selectLetters) {
    if (letter->GetState() == State::Unselect && letter->Char() == targetUnits[static_cast<size_t>(blankIndex)])
      return letter;
  }
  return nullptr;
}
