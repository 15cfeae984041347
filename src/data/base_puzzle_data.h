#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/jsd_utils.h"
#include "data/change_count.h"

// The puzzle modes; only MainStack has level data in this build.
enum class PuzzleType : int32_t { MainStack = 0, MainCross = 1, MainConnect = 2, MainSpell = 3 };

// The three hints; each mode's model gives them its own meaning.
enum class HintType : int32_t { Hint1 = 0, Hint2 = 1, Hint3 = 2 };

// A level's play state, common to every mode: which level it is, the extra and found words and
// the combo. Its saved members are the common part of every level snapshot.
//
// A subclass adds its own saved members by visiting the base first (BasePuzzleData::VisitJSD(v))
// and overrides ToJSON and FromJSON with the same one-liners, so the concrete members are mapped.
class BasePuzzleData {
 public:
  BasePuzzleData() = default;
  virtual ~BasePuzzleData() = default;

  // Fills the saved members from a level's record JSON, then sets the identifiers and starts the
  // found words and the combo afresh.
  virtual void Init(PuzzleType type, int levelId, int levelSmallId, const Nivra::Json& json);
  virtual Nivra::Json ToSnapshot() const { return ToJSON(); }
  // Restores a snapshot. A snapshot that cannot be read leaves id and smallId at -1, so the level
  // check of whoever resumes it fails.
  virtual void FromSnapshot(const Nivra::Json& json);
  virtual Nivra::Json ToJSON() const { return Nivra::JSDUtils::SerializeToJSON(*this); }
  // False for a missing tree; otherwise every saved member whose key is present is read.
  virtual bool FromJSON(const Nivra::Json* json) { return Nivra::JSDUtils::Load(json, *this); }

  int GetId() const { return id; }
  int GetSmallId() const { return smallId; }
  PuzzleType GetPuzzleType() const { return static_cast<PuzzleType>(puzzleType); }
  const std::map<std::string, int>& ExtraFound() const { return extraFound; }
  std::map<std::string, int>& ExtraFound() { return extraFound; }
  const std::vector<std::string>& WordFound() const { return wordsFound; }
  void SetWordFound(std::vector<std::string> words);
  // Records the word as found once; false when it already was.
  bool AddFoundWord(const std::string& word);
  // Raised by every change of any level's found words (loading, copies and assignments included):
  // a desk keeps marks of its answers found beside its judging block while this stands still.
  static std::uint64_t FoundWordsChanges() { return FoundCount::Now(); }
  int Combo() const { return combo; }
  void SetCombo(int value) { combo = value; }

  template <class V>
  void VisitJSD(V& v) {
    JSD(v, puzzleType);
    JSD(v, id);
    JSD(v, smallId);
    JSD(v, extraFound);
    // Set through SetWordFound, which raises FoundWordsChanges, by whatever loads the data.
    v.Property(
        "wordsFound", [this]() -> const std::vector<std::string>& { return wordsFound; },
        [this](std::vector<std::string> words) { SetWordFound(std::move(words)); });
    JSD(v, combo);
  }

 protected:
  int32_t puzzleType = 0;
  int32_t id = 0;
  int32_t smallId = 0;
  // Each extra word found in this level and how often.
  std::map<std::string, int> extraFound;
  // Every answer and extra word found in this level, once each, in the order first found. Changed
  // only through SetWordFound and AddFoundWord.
  std::vector<std::string> wordsFound;
  int32_t combo = 0;

 private:
  // Counts the changes of the found words, the only ones the judging marks depend on.
  using FoundCount = ChangeCount<BasePuzzleData>;
  [[no_unique_address]] FoundCount::Mark foundMark;
};
