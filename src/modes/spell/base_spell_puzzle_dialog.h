#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data/user_data.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/task.h"
#include "engine/tween/tween.h"
#include "modes/spell/rules/spell_puzzle_data.h"
#include "modes/spell/rules/spell_puzzle_model.h"
#include "runtime/reusable_game_object_type.h"
#include "screens/base/base_puzzle_dialog.h"
#include "screens/base/base_puzzle_view.h"

namespace engine {
class Animation;
class Button;
class CanvasGroup;
class RectTransform;
class Text;
struct Template;
}  // namespace engine
class AreaMask;
class BoosterView;
class ExtraFlyView;
class SpellHint1View;
class SpellHint2View;
class SpellHint3View;
class SpellLetterSelectView;
class SpellLetterTargetView;
class SpellLetterView;

// The view holder of a Spell board: the pooled view templates, the target row and the tile area,
// the Hint2 mask and the buttons around the board.
class BaseSpellPuzzleView : public BasePuzzleView {
 public:
  const engine::Template* selectLetterPrefab = nullptr;
  const engine::Template* targetLetterPrefab = nullptr;
  const engine::Template* extraFlyPrefab = nullptr;
  const engine::Template* hint1ViewPrefab = nullptr;
  const engine::Template* hint2ViewPrefab = nullptr;
  const engine::Template* hint3ViewPrefab = nullptr;
  // Carries a canvas group: the row fades in as it enters.
  engine::Ref<engine::RectTransform> targetRoot;
  engine::Ref<engine::CanvasGroup> targetGroup;
  engine::Ref<engine::RectTransform> selectRoot;
  engine::Ref<AreaMask> areaMask;
  engine::Ref<engine::Button> shuffleButton;
  engine::Ref<engine::Button> extraWordButton;
  engine::Ref<engine::Text> extraWordCountText;
  engine::Ref<engine::Animation> extraButtonShakeAnim;
  engine::Ref<BoosterView> hint1;
  engine::Ref<BoosterView> hint2;
  engine::Ref<engine::Button> rewardedAdButton;
  engine::Ref<engine::Text> rewardedAdCountText;
  engine::Ref<engine::Button> dictionaryButton;
  engine::Ref<engine::Button> backspaceButton;
};

// The Spell board: one small level (one target word) at a time, its target row of slots and its
// rack of tiles in centred rows at random places. The player taps tiles to type them into the
// leftmost free blank, taps a slot (or backspace) to take letters back, and the full word is judged:
// right, extra or wrong. Two paid hints narrow the tiles or reveal a blank. The rules are
// SpellPuzzleModel's; this class keeps the views in step with it.
//
// Lifetime: every wait (the word's outcome, a shuffle, the enter and exit waves, the video button's
// touch lock) is a delayed call of this component, and every flight a tween of a view under this
// screen, so none of them outlives the screen; board views go back to their pools with it.
class BaseSpellPuzzleDialog : public BasePuzzleDialog {
 public:
  enum class State { Init = 0, Play = 1, WaitSelectTarget = 2, WaitAnim = 3, Finish = 4 };

  static constexpr std::array<const char*, 8> LetterSelectSounds = {
      "e_game_char_select_01", "e_game_char_select_02", "e_game_char_select_03", "e_game_char_select_04",
      "e_game_char_select_05", "e_game_char_select_06", "e_game_char_select_07", "e_game_char_select_08"};
  static constexpr float SLOT_SPACE = 10.0f;
  static constexpr float TARGET_MARGIN = 114.0f;
  static constexpr float TILE_SPACE_X = 10.0f;
  static constexpr float TILE_SPACE_Y = 12.0f;
  static constexpr float TILE_MARGIN = 30.0f;
  static constexpr float SELECT_SIDE_ROOM = 220.0f;
  static constexpr float WAVE_TIME = 0.3f;
  static constexpr float ENTER_TIME = 0.8f;
  static constexpr float EXIT_TIME = 0.3f;
  static constexpr float RIGHT_ANIM_DELAY = 0.4f;
  static constexpr float RIGHT_CLEAR_DELAY = 1.5f;
  static constexpr float EXTRA_PAUSE = 0.5f;
  static constexpr float WRONG_PAUSE = 1.3333333f;
  static constexpr float COLOR_DELAY = 0.2f;
  static constexpr float SHUFFLE_TIME = 0.5f;
  static constexpr float EXTRA_FLY_TIME = 0.7f;
  static constexpr float HINT_FLY_TIME = 0.5f;
  static constexpr double VIDEO_TOUCH_LOCK = 1.0;

  // ---- layout (pure) ----
  // Tiles per row, top row first, for 3 to 16 tiles; no rows for any other count.
  static std::vector<int> GetLetterNumEachLine(int count);
  static engine::Vector2 CalcSelectAreaSize(const std::vector<int>& letterNumEachLine, float letterWidth,
                                            float letterHeight);
  // The tile places in layout order: each row centred, the block centred on the area's origin.
  static std::vector<engine::Vector3> CalcSelectAreaLetterPostions(const std::vector<int>& letterNumEachLine,
                                                                   float letterWidth, float letterHeight);

  // ---- read-only views of the base's members ----
  BaseSpellPuzzleView* PuzzleView() const { return ViewAs<BaseSpellPuzzleView>(); }
  SpellPuzzleData* PuzzleData() const;
  SpellPuzzleModel* Model() const;
  // No hint view of any kind is alive.
  bool CanBackspace() const { return hint1Views.empty() && hint2Views.empty() && hint3Views.empty(); }
  State GetState() const { return state; }

  void Init(int level, engine::Color themeColor, int squareColorIndex) override;
  void DoAIStep(const std::string& cmd) override;

  // ---- layout ----
  float CalcTargetWidth(float& minX, float& maxX) const;
  float CalcSelectWidth(float& minX, float& maxX) const;

  // ---- sounds of typed letters ----
  void PlayLetterSelectSound();
  void RestoreSoundDeltaIndex();
  void ResetSoundsCount() { soundDeltaIndex = 0; }
  void ClearSoundTimingAndCount() { soundDeltaIndex = 0; }

  // ---- button state ----
  void UpdateHint1View(int count);
  void UpdateHint2View(int count);
  void UpdateRewardedAd(bool avaliable);
  void UpdateExtraWordCount();
  void UpdateCursor();
  void UpdateBackspaceButton();
  void SetTouchEnabledAll(bool enable) { SetTouchEnabled(enable); }

  // ---- typing, judging and outcomes ----
  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnDrag(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;
  SpellLetterView* GetCurrentHitLetterView(const engine::PointerEventData& eventData) const;
  SpellLetterView* GetPressedLetterView(const engine::PointerEventData& eventData) const;
  void TypeLetter(SpellLetterSelectView* selectView);
  void BackLetterTill(SpellLetterTargetView* targetView);
  void BackPrevLetter();
  int ClearSpelledLetters(bool keepRightLetters, int maxKeepLetters);
  void CheckResult();
  // Judges the word when every blank holds a settled letter (none still flying in), once.
  void JudgeIfSettled();
  void OnFoundRight(const std::string& word);
  void OnFoundExtra(const std::string& word, bool duplicate);
  void OnWordError();
  void DoErrorAnim();
  void ExcludeSelectLetters(const std::vector<SpellLetterModelPtr>& letters, bool withFly);
  void ShowDictionaryButton();
  void PlayFlyExtraAnim(std::function<void()> onFlyEnd, std::function<void()> onComplete);
  void FlyObject(engine::Transform* obj, engine::Vector3 from, engine::Vector3 to, float duration,
                 std::function<void()> onComplete);
  void RecycleExtraFlyView();
  void InterruptContinusMisspelling() { continuousMisspellingCount = 0; }
  void AddContinusMisspellingCount() { ++continuousMisspellingCount; }
  void OnShuffleButtonClick() { Shuffle(); }
  void Shuffle();
  void OnBackspaceButtonClick();
  void OnExtraWordButtonClick();
  void OnRewardedAdButtonClick();

  // ---- hints ----
  void OnHint1ButtonClick();
  void OnHint2ButtonClick();
  void DoHint2(SpellLetterTargetView* targetView);
  void ResumeHint2();
  // A booster of any of the types held, else enough coins; otherwise the shop is asked for.
  bool CanConsumeBoostersOrCoin(const std::vector<BoosterType>& boosterTypes, int coin);
  // A used hint's board and price, written at once.
  void SaveHintGrant();
  bool ConsumeBoostersOrCoin(const std::vector<BoosterType>& boosterTypes, int coin, const std::string& reason,
                             bool& costCoin);
  static void UpdateBoosterViewByType(BoosterType type);
  void SpellHintedLetters(std::vector<SpellLetterSelectView*>& selectedLetters,
                          std::vector<SpellLetterTargetView*>& hintedLetters);
  void ShowHintedLetters(const std::vector<engine::Ref<SpellLetterSelectView>>& selectedLetters,
                         const std::vector<engine::Ref<SpellLetterTargetView>>& hintedLetters);
  bool IsAllSpelled() const;
  void RecycleHint1View(SpellHint1View* view);
  void RecycleHint2View(SpellHint2View* view);
  void RecycleHint3View(SpellHint3View* view);
  void ClearHint1Views();
  void ClearHint2Views();
  void ClearHint3Views();

  // ---- state ----
  State state = State::Init;
  std::vector<engine::Ref<SpellLetterSelectView>> selectViews;
  std::vector<engine::Vector3> selectLetterPositions;
  std::vector<engine::Ref<SpellLetterTargetView>> targetViews;
  std::map<int, engine::Ref<SpellLetterView>> pressedLetterViews;
  std::vector<engine::Ref<SpellHint1View>> hint1Views;
  std::vector<engine::Ref<SpellHint2View>> hint2Views;
  std::vector<engine::Ref<SpellHint3View>> hint3Views;
  engine::Tween tween;
  int soundStartIndex = 0;
  int soundDeltaIndex = 0;
  float targetScale = 1.0f;
  float selectScale = 1.0f;
  engine::Ref<ExtraFlyView> extraFlyView;
  int continuousMisspellingCount = 0;

 protected:
  // ---- the template's hooks ----
  void InitModel() override;
  void InitDesk(bool resumed) override;
  void InitUI() override {}
  void InitButtons() override;
  void InitSounds() override;
  void PlayPuzzleEnterAnim(bool resumed, Action onCompleted) override;
  void PlayPuzzleExitAnim(Action onComplete) override;
  void OnInitCompleted(bool isFirst) override;
  void ClearPuzzle() override;
  void OnPuzzleClear() override;
  void RecycleAllReusable() override { ClearPuzzle(); }
  bool CanSaveSnapshot() override { return state == State::Play; }

  // ---- new overridables, in their slot order ----
  virtual void OnDictionaryButtonClick();
  virtual void InitTargetArea();
  virtual void InitSelectArea();
  // After every typed tile; nothing here.
  virtual void OnTypeLetter(SpellLetterSelectView* selectView) {}
  virtual void PlayDialogEnterAnim(Action onCompleted) { PlayPuzzleEnterAnim(false, std::move(onCompleted)); }
  virtual void PlayPuzzleEnterAnim(Action onCompleted) { PlayPuzzleEnterAnim(false, std::move(onCompleted)); }
  virtual void PlayPuzzleExitAnim() { PlayPuzzleExitAnim(Action{}); }
  virtual void PlayDialogExitAnim(Action onCompleted);

  // The slot that shows position i, or null.
  SpellLetterTargetView* TargetViewAt(int i) const;
  // The tile view that shows this tile model, or null.
  SpellLetterSelectView* SelectViewOf(const SpellLetterModel* letter) const;
  // Where a component's centre is in the world (the origin without one).
  static engine::Vector3 WorldPositionOf(const engine::Component* component);
  void ShowPrompt(const std::string& tid) const;

 private:
  void RegisterBoardTemplates();
  // The size a pooled view's template has (fetched, measured, returned); zero without the kind.
  engine::Vector2 MeasurePooled(ReusableGameObjectType kind) const;
  // The Hint1 reveal of `position`: the tile flies in with the Hint1 flyer and is typed there.
  void RunHint1Reveal(int position);

  engine::TaskHandle stateWait_;
};
