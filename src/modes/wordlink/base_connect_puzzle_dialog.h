/*
 * Declares the Connect puzzle screen, where answers are rows of letter slots, together with the
 * scene references it works on. The dialog plugs into the shared word-puzzle base through
 * overrides and keeps its slot views in lists addressed by answer index and letter index, so a
 * letter model can be traced back to the slot that draws it. One state value decides which input
 * counts: ordinary play, choosing a slot for the second hint, linking or finished. Hints change
 * the model at once and show their result through delayed steps, so the model can be ahead of the
 * picture.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "modes/wordlink/rules/connect_puzzle_data.h"
#include "modes/wordlink/rules/connect_puzzle_model.h"
#include "modes/wordlink/word_link_board_views.h"
#include "modes/wordlink/word_link_puzzle_dialog.h"

// Scene references of the Connect screen. An unset one reads as null, so the hint code tests a
// button before it reads anything from it.
class BaseConnectPuzzleView : public BaseWordLinkPuzzleView {
 public:
  engine::Ref<engine::RectTransform> targetAreaTrans;
  engine::Ref<engine::RectTransform> linkAreaTrans;
  engine::Ref<engine::RectTransform> selectAreaTrans;
  // The rows' parent; its size is the room the rows may take.
  engine::Ref<engine::RectTransform> targetAreaContentTrans;
  engine::Ref<engine::RectTransform> guideRoot;
  engine::Ref<engine::GameObject> rvSlotGo;
  engine::Ref<engine::Button> rvButton;
  engine::Ref<engine::Button> hint1Button;
  engine::Ref<engine::Button> hint2Button;
  engine::Ref<engine::Button> hint3Button;
  engine::Ref<engine::RectTransform> tipTrans;
};

// The Connect screen: one row of letter slots per answer, filled by words spelled on the wheel.
class BaseConnectPuzzleDialog : public WordLinkPuzzleDialog {
 public:
  // WaitSelectTarget is entered by the second hint's button and left again in DoHint2, whether or
  // not a slot was picked. IsOperable accepts Play alone, so every other value refuses the presses
  // that depend on it.
  enum class State { Init = 0, Play = 1, WaitSelectTarget = 2, WaitAnim = 3, Linking = 4, Finish = 5 };
  // Seconds every completion delay of this screen adds.
  static inline float COMPLETE_DELAY = 1.0f;
  static constexpr float FLY_FROM_SCALE = 0.4f;
  static constexpr float LETTER_FLY_SECONDS = 0.4f;
  // Worth of one coin letter, handed to the base by LetterCoinValue. It is fixed for this mode,
  // while the Cross screen reads its amount from the config table.
  static constexpr int LETTER_COIN = 10;
  // The row geometry: slots of 200, groups 100 apart, rows 240 apart centre to centre.
  static constexpr float SLOT = 200.0f;
  static constexpr float GROUP_GAP = 100.0f;
  // Space between the edges of neighbouring rows: 200 of slot plus 40 of gap gives the 240 between
  // centres.
  static constexpr float ROW_GAP = 40.0f;

  BaseConnectPuzzleView* PuzzleView() const { return ViewAs<BaseConnectPuzzleView>(); }
  // The base holds data and model through base types. The cast gives null when nothing is held or
  // the object belongs to another mode, so callers test the result before use.
  ConnectPuzzleData* PuzzleData() const { return dynamic_cast<ConnectPuzzleData*>(puzzleData.get()); }
  using ModelType = ConnectPuzzleModel;
  ModelType* Model() const { return dynamic_cast<ModelType*>(model.get()); }

  void Init(int level, engine::Color themeColor, int squareColorIndex) override;
  // Both tests are needed, since touch can be switched off while the state is still Play.
  bool IsOperable() const override { return IsTouchEnabled() && state == State::Play; }
  void OnPuzzleClear() override;
  void OnPointerDown(engine::PointerEventData& eventData) override;

  void OnLinkRight(const ConnectPuzzleData::AnswerData& answer);
  void OnLinkDuplicate(const ConnectPuzzleData::AnswerData& answer);
  std::vector<ConnectPuzzleModel::LetterModelPtr> ChangeSolvedAnswerModel(
      const std::vector<ConnectPuzzleData::AnswerData>& answers);
  void PlayAnswerSolved(const std::vector<ConnectPuzzleModel::LetterModelPtr>& letters, bool fromHint);
  // ---- what the shared judging asks of the mode ----
  std::vector<ConnectPuzzleData::AnswerData> AnswersThrough(const ConnectLetterTargetView& slot) const;
  // Connect opens the one-word page whatever the count (Cross lists several).
  static DictionaryType DefinitionPage(std::size_t) { return DictionaryType::One; }
  static void ShowLetterSpelled(ConnectLetterTargetView* slot) { slot->BeSpelled(true, false); }
  void ShowSolvedByHints(const std::vector<ConnectPuzzleModel::LetterModelPtr>& letters) {
    PlayAnswerSolved(letters, false);
  }
  // Each letter after the first adds 0.1 s to a fixed 0.6 s. Five letters give 0.1 * 4 + 0.6 = 1.0
  // s, and the completion delay below then comes to 2.0 s while COMPLETE_DELAY is 1.
  static float LinkRightShowDelay(int letters) { return 0.1f * static_cast<float>(letters - 1) + 0.6f; }
  static float LinkRightCompleteDelay(int letters, bool) { return LinkRightShowDelay(letters) + COMPLETE_DELAY; }
  void HighLightLastAnswer(const ConnectPuzzleData::AnswerData& answer);
  bool CheckLevelComplete(float delay);
  virtual void InitTargetArea();
  virtual void InitLinkedArea();
  virtual void InitEncourageArea();
  virtual void InitSelectArea();
  virtual void PlayDialogExitAnim(std::function<void()> onCompleted);
  // Does nothing unless a derived screen overrides it, and the same holds for RefreshLevelUI.
  virtual void OnSwitchToClearDialog(int level, const std::vector<std::string>& words, int hint1, int hint2, int hint3,
                                     float costTime, int combo) {}
  virtual void RefreshLevelUI(int level) {}
  void OnShuffleButtonClick();
  void OnExtraButtonClick();
  void OnDictionaryButtonClick();
  // The slot shows exactly while a video is ready; `immediately` jumps to the state without a clip.
  void UpdateRvSlotState(bool immediately);
  void ShowRvSlot(bool immediately);
  void HideRvSlot(bool immediately);
  void OnRvButtonClick();
  bool IsRvSlotShowing() const { return isRvSlotShowing; }

  // ---- hints ----
  void OnHint1ButtonClick() override;
  void OnHint2ButtonClick() override;
  void OnHint3ButtonClick() override;
  void DoHint2(ConnectLetterTargetView* slot);
  HintRule RuleOf(int hint) const override;
  std::size_t LiveHintMarkers() const { return hint1Views.size() + hint2Views.size() + hint3Views.size(); }

  State GetState() const { return state; }
  ConnectLetterTargetView* GetLetterTargetView(int answerIndex, int letterIndex) const;
  // A null letter gives null, and the lookup itself may find no slot, so callers test the result
  // and pass over that letter.
  ConnectLetterTargetView* CellOf(const ConnectPuzzleModel::LetterModelPtr& letter) const {
    return letter ? GetLetterTargetView(letter->AnswerIndex(), letter->LetterIndex()) : nullptr;
  }
  // The slots Hint2 may reveal now.
  std::vector<ConnectPuzzleModel::LetterModelPtr> LettersCanHint() const;
  const std::vector<std::vector<engine::Ref<ConnectLetterTargetView>>>& TargetViews() const {
    return ConnectLetterTargetViews;
  }
  ConnectLetterTargetView* GetCurrentHitLetterView(const engine::PointerEventData& eventData) const;

 protected:
  void InitModel() override;
  void InitDesk(bool resumed) override;
  void InitUI() override;
  void InitButtons() override;
  void PlayPuzzleEnterAnim(bool resumed, Action onComplete) override;
  // Ends the Init state. Until this runs, IsOperable answers false even when touch is enabled.
  void OnInitCompleted(bool isFirst) override { state = State::Play; }
  bool CanSaveSnapshot() override;
  void ClearPuzzle() override;
  void RecycleAllReusable() override;

  // These small overrides let shared code test and move the state without knowing this screen's
  // enum.
  bool IsPlayState() const override { return state == State::Play; }
  bool IsLinkingState() const override { return state == State::Linking; }
  void SetPlayState() override { state = State::Play; }
  void SetLinkingState() override { state = State::Linking; }
  void SetFinishState() override { state = State::Finish; }
  int LetterCoinValue() const override { return LETTER_COIN; }
  int ReceivedCoinLetters() const override;
  bool HasBoard() const override;
  void CheckResult(const std::string& word) override;
  BaseLetterFlyView* CreateLetterFly(engine::RectTransform* parent) override {
    return ConnectLetterFlyView::Create(parent);
  }
  float PreviewLetterScale() const override { return FLY_FROM_SCALE; }
  void OnExtraLetterLanded() override { PlayWordLinkSound("e_extra"); }
  void SendTooPoor() override;
  BoosterView* HintBooster(int hint) const override;
  bool CanUseHint(int hint) const override;
  void ClearModeHintViews() override;

  State state = State::Init;
  bool isRvSlotShowing = true;

 private:
  using HintOutcome = HintOutcomeOf<ConnectPuzzleModel::LetterModelPtr, ConnectPuzzleData::AnswerData>;
  void ScheduleHintCompletion(const HintOutcome& outcome, double at);
  // The answer is taken by value because the coroutine goes on after its caller has returned, and
  // a reference could then point at a dead object.
  engine::Task AutoHighLightAnim(ConnectPuzzleData::AnswerData answer);

  // One list per answer, in answer order, each holding the answer's slots in letter order.
  std::vector<std::vector<engine::Ref<ConnectLetterTargetView>>> ConnectLetterTargetViews;
  // Markers of hints still being shown. They are kept so that ClearModeHintViews can deal with
  // those left over when the board goes; the first two kinds are handed to RecycleHintView when
  // their animation ends.
  std::vector<engine::Ref<ConnectHint1View>> hint1Views;
  std::vector<engine::Ref<ConnectHint2View>> hint2Views;
  std::vector<engine::Ref<ConnectHint3View>> hint3Views;
};
