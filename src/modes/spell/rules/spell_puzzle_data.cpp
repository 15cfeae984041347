/*
 * Turns the JSON of one small level into its starting play state: the target, the per-position
 * lists and the tile string. Init settles the target and its open positions first, since the
 * letters at those positions and the control words decide which tiles are needed. InitLetters
 * counts those letters with GetLettersUsedInfo, joins the counts with MergeLetters and tops the
 * result up with random fillers.
 */
#include "modes/spell/rules/spell_puzzle_data.h"

#include <algorithm>
#include <cstring>

#include "data/base_binary_level_data.h"
#include "data/letter_block.h"
#include "engine/ascii.h"
#include "engine/log.h"
#include "engine/random.h"

namespace {

constexpr const char* kTag = "Spell";

}  // namespace

void SpellPuzzleData::Init(PuzzleType type, int levelId, int levelSmallId, const Nivra::Json& json) {
  BasePuzzleData::Init(type, levelId, levelSmallId, json);
  ctrlWords.clear();
  exclusionLettersIndex.clear();
  blanksHintState.clear();
  blanksFixedState.clear();
  blanksFilledState.clear();
  selectLetters.clear();
  hint1 = 0;
  hint2 = 0;

  totalCount = level_json::Int(json, "total");
  target = engine::AsciiLower(level_json::Text(json, "target"));
  const std::u16string units = ToLetterUnits(target);
  const int length = static_cast<int>(units.size());
  blanksFilledState.assign(units.size(), -1);
  blanksHintState.assign(units.size(), false);
  // Positions start as fixed and the listed blanks are then opened. For "love" with blanks 1 and
  // 3, the letters "o" and "e" are left to type.
  blanksFixedState.assign(units.size(), true);

  const std::vector<int32_t> blanks = level_json::Ints(json, "blanks");
  // No list means the whole word is typed. A list whose entries all lie outside the word is not
  // empty, so it leaves each position fixed.
  if (blanks.empty()) {
    blanksFixedState.assign(units.size(), false);
  } else {
    for (int32_t position : blanks) {
      if (position < 0 || position >= length) {
        engine::Log::Warning(kTag, "level " + std::to_string(levelId) + "-" + std::to_string(levelSmallId) +
                                       ": blank " + std::to_string(position) + " lies outside \"" + target + "\"");
        continue;
      }
      blanksFixedState[static_cast<size_t>(position)] = false;
    }
  }
  for (const std::string& word : level_json::Texts(json, "ctrls")) ctrlWords.push_back(engine::AsciiLower(word));

  std::u16string blankLetters;
  for (int i = 0; i < length; ++i) {
    if (!blanksFixedState[static_cast<size_t>(i)]) blankLetters.push_back(units[static_cast<size_t>(i)]);
  }
  selectLetters = InitLetters(blankLetters, ctrlWords, totalCount);
  if (static_cast<int>(ToLetterUnits(selectLetters).size()) < totalCount) {
    engine::Log::Warning(kTag, "level " + std::to_string(levelId) + "-" + std::to_string(levelSmallId) + ": only " +
                                   std::to_string(ToLetterUnits(selectLetters).size()) + " tiles of " +
                                   std::to_string(totalCount) + " can be made");
  }
}

// For blank letters "oe" and the control word "look", the merged counts are o 2, e 1, l 1, k 1 and
// the tiles start as "ooelk"; a total of 7 adds two fillers. The total is a goal, not a cap:
// needed letters beyond it all stay.
std::string SpellPuzzleData::InitLetters(const std::u16string& targetWord, const std::vector<std::string>& ctrlWords,
                                         int totalCount) {
  LettersUsedInfo counts = GetLettersUsedInfo(targetWord);
  for (const std::string& word : ctrlWords) MergeLetters(counts, GetLettersUsedInfo(ToLetterUnits(word)));

  std::u16string tiles;
  for (const auto& [letter, count] : counts) tiles.append(static_cast<size_t>(count), letter);

  std::u16string pool;
  for (const char* c = FILLER_LETTERS; *c != '\0'; ++c) {
    // Letters already among the tiles are kept out of the pool, so a filler never adds a spare
    // copy of a needed letter.
    if (tiles.find(static_cast<char16_t>(*c)) == std::u16string::npos) pool.push_back(static_cast<char16_t>(*c));
  }
  // Filler letters are distinct from each other and from the needed ones, so the pool can run dry.
  while (static_cast<int>(tiles.size()) < totalCount && !pool.empty()) {
    const int k = engine::Random::Range(0, static_cast<int>(pool.size()));
    tiles.push_back(pool[static_cast<size_t>(k)]);
    pool.erase(static_cast<size_t>(k), 1);
  }
  return FromLetterUnits(tiles);
}

// A list searched in order, not a map, because the order of first occurrence decides the order of
// the tiles.
SpellPuzzleData::LettersUsedInfo SpellPuzzleData::GetLettersUsedInfo(const std::u16string& word) {
  LettersUsedInfo info;
  for (char16_t c : word) {
    auto it = std::find_if(info.begin(), info.end(), [c](const auto& entry) { return entry.first == c; });
    if (it == info.end()) info.emplace_back(c, 1);
    else ++it->second;
  }
  return info;
}

void SpellPuzzleData::MergeLetters(LettersUsedInfo& lettersUsedInfo1, const LettersUsedInfo& lettersUsedInfo2) {
  for (const auto& [letter, count] : lettersUsedInfo2) {
    auto it = std::find_if(lettersUsedInfo1.begin(), lettersUsedInfo1.end(),
                           [letter](const auto& entry) { return entry.first == letter; });
    if (it == lettersUsedInfo1.end()) lettersUsedInfo1.emplace_back(letter, count);
    else it->second = std::max(it->second, count);
  }
}
