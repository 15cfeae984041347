#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/task.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "modes/wordlink/rules/cross_puzzle_data.h"
#include "modes/wordlink/rules/cross_puzzle_model.h"
#include "modes/wordlink/word_link_board_views.h"
#include "modes/wordlink/word_link_puzzle_dialog.h"
#include "screens/stack/booster_view.h"

class BaseCrossPuzzleView : public BaseWordLinkPuzzleView {
 public:
  // The grid's parent; its size is the room the grid may take.
  engine::Ref<engine::RectTransform> targetDisplayRoot;
  engine::Ref<BoosterView> hint1;
  engine::Ref<BoosterView> hint2;
  engine::Ref<BoosterView> hint3;
  engine::Ref<engine::Button> rewardedAdButton;
};

// The Cross screen: a crossword grid of letter cells filled by words spelled on the letter wheel.
class BaseCrossPuzzleDialog : public WordLinkPuzzleDialog {
 public:
  enum class State { Init = 0, Play = 1, Linking = 2, WaitSelectTarget = 3, Finish = 4 };
  static constexpr float FLY_FROM_SCALE = 1.0f / 2.1f;
  static constexpr float LETTER_FLY_SECONDS = 0.4f;

  BaseCrossPuzzleView* PuzzleView() const { return ViewAs<BaseCrossPuzzleView>(); }
  CrossPuzzleData* PuzzleData() const { return dynamic_cast<CrossPuzzleData*>(puzzleData.get()); }
  using ModelType = CrossPuzzleModel;
  ModelType* Model() const { return dynamic_cast<ModelType*>(model.get()); }

  void Init(int level, engine::Color themeColor, int squareColorIndex) override;
  bool IsOperable() const override { return IsTouchEnabled() && state == State::Play; }
  void OnPuzzleClear() override;
  void OnPointerDown(engine::PointerEventData& eventData) override;

  // ---- outcomes ----
  void OnLinkRight(const CrossAnswerData& answer);
  void OnLinkDuplicate(const CrossAnswerData& answer);
  // Spells the answers hints had revealed completely; returns their cells, each once.
  std::vector<CrossPuzzleModel::LetterModelPtr> ChangeSolvedAnswerModel(const std::vector<CrossAnswerData>& answers);
  void PlayAnswerSolved(const std::vector<CrossPuzzleModel::LetterModelPtr>& letters);
  // ---- what the shared judging asks of the mode ----
  std::vector<CrossAnswerData> AnswersThrough(const CrossLetterTargetView& cell) const;
  // Several answers through a cell open the list page.
  static DictionaryType DefinitionPage(std::size_t words) {
    return words == 1 ? DictionaryType::One : DictionaryType::Multi;
  }
  static void ShowLetterSpelled(CrossLetterTargetView* cell) { cell->BeSpelled(true); }
  void ShowSolvedByHints(const std::vector<CrossPuzzleModel::LetterModelPtr>& letters);
  static float LinkRightShowDelay(int letters) { return 0.1f * static_cast<float>(letters) + 0.6f; }
  static float LinkRightCompleteDelay(int letters, bool hintsSolved) {
    return 0.1f * static_cast<float>(letters) + (hintsSolved ? 2.4f : 2.0f);
  }
  void LogCharCoinGet();
  void HighLightLastAnswer(const CrossAnswerData& answer);
  // Ends the level when the grid is full: Finish, touch off, the clear after `delay`. True then.
  bool CheckLevelComplete(float delay);
  // The enter counterpart of the exit animation, which the screen does not use: it completes at once.
  virtual void PlayDialogEnterAnim(std::function<void()> onCompleted) {
    if (onCompleted) onCompleted();
  }
  virtual void PlayDialogExitAnim(std::function<void()> onCompleted);
  virtual void OnSwitchToClearDialog(int level, const std::vector<std::string>& words, int hint1, int hint2, int hint3,
                                     float costTime, int combo) {}
  virtual void OnDictionaryButtonClick();
  void OnShuffleButtonClick();
  void OnExtraWordButtonClick();
  // A handler the screen's template may bind; only in play.
  void OnSettingButtonClick();
  void UpdateRewardedAd(bool avaliable);
  void OnRewardedAdButtonClick();
  void PlayCoinAnswerAnim();
  // The coin guide: the first coin answer lit through the tutorial overlay until "Got It".
  void InitGuider();

  // ---- hints ----
  void OnHint1ButtonClick() override;
  void OnHint2ButtonClick() override;
  void OnHint3ButtonClick() override;
  // The board tap while Hint2 is armed: reveals the tapped cell, or disarms without one.
  void DoHint2(CrossLetterTargetView* cell);
  HintRule RuleOf(int hint) const override;
  std::size_t LiveHintMarkers() const { return hint1Views.size() + hint2Views.size() + hint3Views.size(); }

  // ---- read by the concrete screen and tests ----
  State GetState() const { return state; }
  CrossLetterTargetView* GetLetterTargetView(int x, int y) const;
  CrossLetterTargetView* CellOf(const CrossPuzzleModel::LetterModelPtr& letter) const {
    return letter ? GetLetterTargetView(letter->X(), letter->Y()) : nullptr;
  }
  // The cells Hint2 may reveal now.
  std::vector<CrossPuzzleModel::LetterModelPtr> LettersCanHint() const;
  const std::vector<engine::Ref<CrossLetterTargetView>>& AllTargetLetters() const { return allTargetLetters; }
  float TargetLetterSize() const { return targetLetterSize; }
  CrossLetterTargetView* GetCurrentHitLetterView(const engine::PointerEventData& eventData) const;

 protected:
  void InitModel() override;
  void InitDesk(bool resumed) override;
  void InitUI() override;
  void InitButtons() override;
  void OnInitCompleted(bool isFirst) override { state = State::Play; }
  bool CanSaveSnapshot() override;
  void ClearPuzzle() override;
  void RecycleAllReusable() override;

  bool IsPlayState() const override { return state == State::Play; }
  bool IsLinkingState() const override { return state == State::Linking; }
  void SetPlayState() override { state = State::Play; }
  void SetLinkingState() override { state = State::Linking; }
  void SetFinishState() override { state = State::Finish; }
  int LetterCoinValue() const override;
  int ReceivedCoinLetters() const override;
  bool HasBoard() const override;
  void CheckResult(const std::string& word) override;
  BaseLetterFlyView* CreateLetterFly(engine::RectTransform* parent) override {
    return CrossLetterFlyView::Create(parent);
  }
  float PreviewLetterScale() const override { return FLY_FROM_SCALE; }
  bool LogsLetterSelect() const override { return true; }
  bool HidesGlowOnReset() const override { return true; }
  void PlayExtraWordSounds() override;
  void SendTooPoor() override;
  BoosterView* HintBooster(int hint) const override;
  bool CanUseHint(int hint) const override;
  void ClearModeHintViews() override;
  void PlayNextHintRemind() override;

  void InitTargetDisplay();
  void InitLinkedDisplay();
  void InitEncourageDisplay();
  void InitSelectArea();

  State state = State::Init;

 private:
  using HintOutcome = HintOutcomeOf<CrossPuzzleModel::LetterModelPtr, CrossAnswerData>;
  // The completion step of a hint; Hint1 plays the clear sound before the praise.
  void HintCompletion(const HintOutcome& outcome, bool clearSoundFirst);
  void ScheduleHintCompletion(const HintOutcome& outcome, double at, bool clearSoundFirst);
  engine::Task AutoHighLightAnim(CrossAnswerData answer);
  engine::Task DoCheckPlayCoinAnswerAnim();

  int gridWidth = 0;
  int gridHeight = 0;
  // Indexed [x * height + y]; empty where no answer passes.
  std::vector<engine::Ref<CrossLetterTargetView>> letterTargetViewsMap;
  std::vector<engine::Ref<CrossLetterTargetView>> allTargetLetters;
  float targetLetterSize = 0.0f;
  std::vector<engine::Ref<CrossHint1View>> hint1Views;
  std::vector<engine::Ref<CrossHint2View>> hint2Views;
  std::vector<engine::Ref<CrossHint3View>> hint3Views;
};
