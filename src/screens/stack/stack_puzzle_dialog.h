#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data/stack_puzzle_data.h"
#include "data/stack_puzzle_model.h"
#include "data/user_data.h"
#include "engine/object.h"
#include "engine/task.h"
#include "screens/base/base_puzzle_dialog.h"
#include "screens/base/base_puzzle_view.h"
#include "screens/stack/stack_puzzle_layout.h"

namespace engine {
class Animation;
class Button;
class GameObject;
class RectTransform;
class Text;
struct Template;
}  // namespace engine
class AdsWaitingButtonView;
class BoosterView;
class LinkedAreaView;
class StackAnswerView;
class StackHint1View;
class StackHint2View;
class StackLetterFlyView;
class StackLetterSelectView;
class StackLetterTargetView;

// The view holder of a Stack puzzle screen: the pooled board templates, the answer area and desk
// roots, the preview, the hint buttons and the side buttons.
class BaseStackPuzzleView : public BasePuzzleView {
 public:
  const engine::Template* stackLetterSelectPrefab = nullptr;
  const engine::Template* stackLetterTargetPrefab = nullptr;
  const engine::Template* stackAnswerPrefab = nullptr;
  const engine::Template* stackHint1ViewPrefab = nullptr;
  const engine::Template* stackHint2ViewPrefab = nullptr;
  const engine::Template* letterFlyPrefab = nullptr;

  engine::Ref<engine::Text> sentenceText;
  engine::Ref<engine::Text> readySentenceText;
  engine::Ref<engine::RectTransform> deskRootTrans;
  engine::Ref<engine::RectTransform> targetAreaRoot;
  // The themed frame behind the answer rows: a sibling of the answer root, fitted around the rows.
  engine::Ref<engine::RectTransform> answerBgTrans;
  engine::Ref<engine::RectTransform> lettersRootTrans;
  engine::Ref<LinkedAreaView> linkedAreaView;

  engine::Ref<engine::Button> cashButton;
  engine::Ref<engine::Button> shuffleButton;
  engine::Ref<engine::Button> hint1Button;
  engine::Ref<engine::Button> hint2Button;
  engine::Ref<BoosterView> shuffleBooster;
  engine::Ref<BoosterView> hint1Booster;
  engine::Ref<BoosterView> hint2Booster;
  engine::Ref<engine::Text> shufflePriceText;
  engine::Ref<engine::Text> hint1PriceText;
  engine::Ref<engine::Text> hint2PriceText;
  engine::Ref<engine::Button> extraWordButton;
  engine::Ref<engine::Text> extraWordCountText;
  engine::Ref<engine::Animation> extraButtonShakeAnim;
  engine::Ref<engine::Button> rewardedAdButton;
  engine::Ref<engine::Text> rewardedAdCountText;
  engine::Ref<AdsWaitingButtonView> rewardedAdWaiting;
  engine::Ref<engine::Button> levelButton;
  engine::Ref<engine::Text> levelText;
};

// The body of the Stack puzzle screen: the desk of letter blocks, the answer rows, the line the
// player drags, judging with crush, gravity and reshuffle, the three hints and the side buttons.
// The rules are the model's (StackPuzzleModel); this class plays their results on the board.
//
// Coordinates on the desk: column x from 0 at the left, row y from 0 at the bottom.
//
// Lifetime: every wait (the entry fall, the end of a crush or shuffle, the touch lock of the video
// button) is a delayed call of this component, and every flight a tween of a flyer under this
// screen's fly layer, so none of them outlives the screen.
class BaseStackPuzzleDialog : public BasePuzzleDialog {
 public:
  enum class State { Init = 0, Play = 1, WaitAnim = 2, Finish = 3 };
  using AnswerDir = StackPuzzleDeskData::AnswerDir;
  using AnswerPosition = StackPuzzleDeskData::AnswerPosition;

  static constexpr float ENTRY_FALL_DELAY = 1.75f;
  static constexpr float ENTRY_FALL_STEP = 0.08f;
  static constexpr float ENTRY_FALL_DURATION = 0.5f;
  static constexpr float LETTER_FLY_TIME = 0.5f;
  static constexpr float LETTER_FLY_SCALE = 0.346f;
  static constexpr float RESHUFFLE_TIME = 0.7f;
  static constexpr float HINT_FLY_TIME = 0.5f;
  static constexpr double VIDEO_TOUCH_LOCK = 1.0;

  // ---- read-only views of the base's members ----
  BaseStackPuzzleView* PuzzleView() const { return ViewAs<BaseStackPuzzleView>(); }
  StackPuzzleData* PuzzleData() const;
  StackPuzzleModel* Model() const;
  bool IsBoosterFlying() const { return !hint1Views.empty() || !hint2Views.empty(); }
  State GetState() const { return state; }

  void Init(int level, engine::Color themeColor, int squareColorIndex) override;
  bool IsOperable() const override;

  // ---- board geometry ----
  engine::Vector3 CalcBlockPosition(int x, int y) const;
  StackLetterSelectView* GetLetterBlockView(const LetterBlock* block) const;
  void RefreshAnswerViewsOutline();

  // ---- line selection ----
  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnDrag(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;
  StackLetterSelectView* GetCurrentHitBlockView(const engine::PointerEventData& eventData) const;
  engine::Vector2 GetCurrentHitPosition(const engine::PointerEventData& eventData) const;
  StackPuzzleLayout::LineEnd GetClosestBlockInLine(engine::Vector2 local) const;
  void UpdateSelectAnswerPosition(int x, int y, AnswerDir dir);
  bool IsFirstSelectedBlock(int x, int y) const;
  void ClearSelectedBlockTill(int index);
  void ResetSelectedState(bool resumeReleaseState);
  void InitLinkedArea();
  void UpdateLinkedAreaText();

  // ---- judging ----
  void CheckResult(const AnswerPosition& position);
  void OnLinkRight(const StackPuzzleModel::LinkResult& result);
  void OnLinkExtra(const StackPuzzleModel::LinkResult& result);
  void OnLinkDuplicateExtra(const StackPuzzleModel::LinkResult& result);
  void OnLinkError(const StackPuzzleModel::LinkResult& result);
  void OnLinkLengthError(const StackPuzzleModel::LinkResult& result);
  void SpellAnswer(const std::string& word, const AnswerPosition& position);
  void ResortLetterSelectViews();
  void ClearFlyViews();

  // ---- hints and side buttons ----
  void UpdateHint1View(int count);
  void UpdateHint2View(int count);
  void UpdateHint3View(int count);
  static void UpdateBoosterViewByType(BoosterType type);
  // Pays with the first booster held, else with coins; too few coins open the shop.
  bool ConsumeBoostersOrCoin(const std::vector<BoosterType>& types, int coin, const std::string& reason,
                             bool& costCoin);
  // Whether ConsumeBoostersOrCoin would pay now (a booster held, or enough coins).
  bool CanAffordBoostersOrCoin(const std::vector<BoosterType>& types, int coin) const;
  void OnHint1ButtonClick();
  // A resumed Hint1 line shown in full is spelled at once, as its flyer's landing would have.
  void SpellResumedHint1Line();
  // The end of a Hint1 line shown in full (the last flyer's landing, or a resumed level): the crush
  // when the line reads an answer left, else the line is only ended, its shown blocks back in play,
  // and the screen plays on.
  void SpellHint1Line(const AnswerPosition& line, const std::vector<LetterBlockPtr>& shown);
  // Blocks whose Hint1 line ended lose the hint look.
  void ReleaseHintedBlocks(const std::vector<LetterBlockPtr>& blocks);
  void OnHint2ButtonClick();
  void OnShuffleButtonClick();
  // Re-lays the desk; false when nothing moved.
  bool DoShuffle();
  void RecycleHint1View(StackHint1View* view);
  void RecycleHint2View(StackHint2View* view);
  void ClearHint1Views();
  void ClearHint2Views();
  void OnExtraButtonClick();
  void UpdateExtraWordButtonCount();
  void OnRewardedAdButtonClick();
  void UpdateRewardedAd(bool available) {}
  void OnCashButtonClick();
  void OnMapButtonClick();
  void DoAIStep(const std::string& cmd) override;

  // ---- state ----
  State state = State::Init;
  std::vector<engine::Ref<StackAnswerView>> answerViews;
  std::vector<engine::Ref<StackLetterSelectView>> selectLetterViews;
  std::map<const LetterBlock*, engine::Ref<StackLetterSelectView>> blockToSelectLetterViewMap;
  std::map<const LetterBlock*, engine::Ref<StackLetterTargetView>> blockToTargetLetterViewMap;
  std::vector<engine::Ref<StackLetterSelectView>> selectedLetterViews;
  AnswerPosition selectedAnswerPosition{AnswerDir::NotDetermined, -1, -1, 0};
  std::vector<char16_t> linkedChars;
  std::vector<engine::Ref<StackHint1View>> hint1Views;
  std::vector<engine::Ref<StackHint2View>> hint2Views;
  std::vector<engine::Ref<StackLetterFlyView>> flyViews;
  bool isAlreadyShowDuplicateExtraTip = false;
  engine::TaskHandle waitAnimCoroutine;
  // The desk grid: initX, initY, deltaX, deltaY, layoutWidth and layoutHeight.
  StackPuzzleLayout::DeskGrid grid;
  float blockScale = 1.0f;
  float targetScale = 1.0f;

 protected:
  void InitModel() override;
  void InitDesk(bool resumed) override;
  void InitUI() override {}
  void InitButtons() override;
  void PlayPuzzleEnterAnim(bool resumed, Action onComplete) override;
  void OnInitCompleted(bool isFirst) override;
  bool CanSaveSnapshot() override { return state == State::Play; }
  void RecycleAllReusable() override;

  // The level could not be built (no record for it): the screen says so and returns to the hall.
  virtual void OnPuzzleMissing();

 private:
  void RegisterBoardTemplates();
  void InitAnswerArea();
  void LayOutAnswerArea();
  void FitAnswerBackground(const std::vector<engine::Vector2>& centres, const std::vector<engine::Vector2>& sizes);
  void InitLetterDesk();
  // Enters WaitAnim until `seconds` have passed, then back to Play (if still waiting).
  void WaitAnimFor(float seconds);
  void PlayHover();
  void SelectBlockAt(int x, int y);
  // The world position of a button's centre (the origin without one).
  static engine::Vector3 WorldPositionOf(const engine::Component* component);
  void FlyLetter(const LetterBlockPtr& block, engine::Vector3 to, float toScale, std::function<void()> onArrived);
  void ShowPrompt(const std::string& tid);
  int HintCost(HintType hint) const;
};
