#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data/puzzle_record.h"
#include "data/sentence_spell_binary_levels_data.h"
#include "engine/math.h"
#include "engine/object.h"
#include "modes/spell/base_spell_puzzle_dialog.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine
class BlankView;

// The sentence screen's view holder: the blank view template, the progress bar, the level name, the
// sentence and the author line, over the board's objects.
class MainSpellPuzzleView : public BaseSpellPuzzleView {
 public:
  // Its parent shares the local frame of sentenceText: blanks are measured in that text's units.
  engine::Ref<BlankView> blankViewTemp;
  engine::Ref<engine::Image> progressBarFg;
  engine::Ref<engine::Text> progressBarText;
  engine::Ref<engine::Text> nameText;
  engine::Ref<engine::Text> sentenceText;
  engine::Ref<engine::Text> authorText;
  engine::Ref<engine::GameObject> authorLine;
};

// The Spell level screen ("Main_Spell_Puzzle_Dialog"): a sentence with a box per blank, a progress
// bar of the blanks solved and the spell board below, which plays one small level per blank. A
// solved blank shows its answer, the bar grows and the board comes back with the next blank's word;
// after the last blank the extra words are paid and the level-clear screen follows.
//
// Progress is recorded at once: each solved blank in the Spell record (and saved), the pass before
// the screen closes. Every wait is a delayed call of this screen and ends unrun with it.
class MainSpellPuzzleDialog : public BaseSpellPuzzleDialog {
 public:
  static constexpr const char* TEMPLATE_NAME = "Main_Spell_Puzzle_Dialog";
  // SHOP_SHOW + HELP_BTN_SHOW + SETTING_BTN_SHOW.
  static constexpr int TOP_BAR_STATE = 1048582;
  static constexpr float PROGRESS_TIME = 0.5f;
  static constexpr float CLEAR_COINS_DELAY = 0.5f;
  // The longest the clear waits for the extra-word coins to land before it goes on anyway.
  static constexpr double CLEAR_COINS_TIMEOUT = 3.0;

  struct BlankData {
    int startIndex = 0;
    int endIndex = 0;
    std::string answer;
    engine::Vector3 position;
    float width = 0;
    int fontSize = 0;
  };
  struct SentenceData {
    std::string sentenceWithTag;
    std::string sentence;
    std::string sentenceWithBlanks;
    std::vector<BlankData> blankDataList;
  };

  MainSpellPuzzleView* PuzzleView() const { return ViewAs<MainSpellPuzzleView>(); }

  void Init(int level, engine::Color themeColor, int squareColorIndex) override;
  void OnPuzzleClear() override;

  // ---- the sentence ----
  void InitSentence(const std::string& rawSen);
  // Splits the stored sentence ("I ##love## you") into the plain sentence, the format with a
  // transparent colour-tagged placeholder per blank, and the blanks with their character ranges.
  void ProcessSentence(SentenceData& data);
  void CalcBlankInfo(SentenceData& data);
  // The centre of characters start .. end of the text in its local units, their drawn width and the
  // font size the text was laid out with; the zero vector (width untouched) outside the text.
  static engine::Vector3 GetStringPosition(engine::Text* text, int start, int end, float& width,
                                           int& fontSizeUsedForBestFit);
  static bool MatchSharps(const std::string& str, int start, int count);
  static void ConsumeSharps(const std::string& str, int& start, int count);
  static std::string ReadString(const std::string& str, int& start, int end);
  void RefreshSentenceUI(int passSmallLevelCount, bool immediately);
  void InitTopBar();
  void InitAuthor(const std::string& author, int type);
  void RefreshLevelProgressUI(bool immediately);
  void SetLevelProgress(int passSmallLevelCount, int smallLevelCount);
  void NextSmallLevel();
  void OnAllSmallLevelClear();
  // Flies the level's extra-word coins; onCompleted runs once: when they have landed, at once when
  // there are none, or after CLEAR_COINS_TIMEOUT whatever happens.
  void CheckFlyExtraFoundCoin(std::function<void()> onCompleted);
  void ExitSmallLevel(std::function<void()> onComplete) { PlayPuzzleExitAnim(std::move(onComplete)); }

  // ---- state ----
  SentenceData sentenceData;
  std::vector<engine::Ref<BlankView>> blankViews;
  int totalCostHint1 = 0;
  int totalCostHint2 = 0;
  float totalCostTime = 0;
  int passedSmallLevel = 0;
  const SentenceSpellBinaryLevelData* levelData = nullptr;
  float levelProgress = 0;
  bool firstPass = false;

 protected:
  int GetInitSmallLevel() override;
  bool TryResumePuzzleData(int level, int smallLevel) override;
  void InitPuzzleData(int level, int smallLevel) override;
  void InitUI() override;
  bool CanSaveSnapshot() override { return state == State::Play; }

  virtual bool HasNextSmallLevel() const;
  virtual void CompleteSmallLevel();

 private:
  int SmallLevelCount() const;
  // The blanks already solved on level lv by the record: each level keeps its own.
  static int SolvedBlanksOf(const PuzzleRecord& record, int lv);
  void FinishClear();

  engine::Tween progressTween_;
  // The balance before and after the extra-word coins were paid, for the flight that shows them.
  int extraCoinsFrom_ = 0;
  int extraCoinsTo_ = 0;
  bool clearFinished_ = false;
};
