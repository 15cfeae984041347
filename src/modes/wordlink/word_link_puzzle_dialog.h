#pragma once

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "core/bi_events.h"
#include "data/puzzle_manager.h"
#include "data/user_data.h"
#include "engine/animation/animation.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/resources.h"
#include "engine/task.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "modes/wordlink/base_letter_fly_view.h"
#include "modes/wordlink/combo_reward_display.h"
#include "modes/wordlink/screen_edge_encourage_display.h"
#include "modes/wordlink/select_area_view.h"
#include "screens/stack/base_puzzle_dialog.h"
#include "screens/stack/base_puzzle_view.h"
#include "screens/stack/booster_view.h"
#include "screens/stack/linked_area_view.h"
#include "ui/area_mask.h"

// What the Cross and Connect view holders share: the pooled templates, the wheel, the preview, the
// glow, the side buttons and the combo badge.
class BaseWordLinkPuzzleView : public BasePuzzleView {
 public:
  const engine::Template* letterTargetPrefab = nullptr;
  const engine::Template* letterSelectPrefab = nullptr;
  const engine::Template* hint1Prefab = nullptr;
  const engine::Template* hint2Prefab = nullptr;
  const engine::Template* hint3Prefab = nullptr;
  const engine::Template* hint3StarPrefab = nullptr;
  const engine::Template* letterFlyPrefab = nullptr;
  engine::Ref<SelectAreaView> selectAreaView;
  engine::Ref<LinkedAreaView> linkedAreaView;
  engine::Ref<ScreenEdgeEncourageDisplay> screenEdgeEncourageDisplay;
  engine::Ref<engine::Button> shuffleButton;
  engine::Ref<engine::Button> extraWordButton;
  engine::Ref<engine::Text> extraWordCountText;
  engine::Ref<engine::Animation> extraButtonShakeAnim;
  engine::Ref<engine::Button> dictionaryButton;
  // "+N" beside the rewarded-ad button (Cross) or on the rewarded-ad slot (Connect).
  engine::Ref<engine::Text> rewardedAdCountText;
  engine::Ref<ComboRewardDisplay> comboRewardDisplay;
  engine::Ref<engine::Text> levelText;
  engine::Ref<AreaMask> areaMask;
};

// The half of the two word-link screens that is the same in both: the wheel's controller (the
// linked-word preview, the linking sound, the hand-over of a finished word to the mode's judging),
// the outcomes that do not touch the board (extra words, repeats, wrong words), the letter flyers,
// combo points, praise with the edge glow, the dictionary button and the end-of-level coins.
//
// The modes keep their own state enumerations (their values differ); this base asks them through
// the state questions below.
class WordLinkPuzzleDialog : public BasePuzzleDialog, public ISelectAreaController {
 public:
  static constexpr float HIDE_PREVIEW_DELAY = 0.5f;
  static constexpr float EXTRA_FLY_SECONDS = 0.6f;
  static constexpr float CLEAR_COINS_TIMEOUT = 5.0f;
  static constexpr int MAX_COMBO_POINTS = 5;
  // How long a rewarded-ad tap keeps the screen from taking touches.
  static constexpr double VIDEO_TOUCH_LOCK = 1.0;

  BaseWordLinkPuzzleView* WordLinkView() const { return ViewAs<BaseWordLinkPuzzleView>(); }

  // ---- the wheel's controller ----
  bool IsSelectAreaTouchEnabled() override;
  void OnLinkStart() override;
  void OnSelectLetter(BaseLetterSelectView* letterView) override;
  void OnDeselectLetter(BaseLetterSelectView* letterView) override;
  void OnLinkEnd(const std::string& word) override;

  // ---- outcomes shared by the modes ----
  virtual void OnLinkExtra(const std::string& word);
  virtual void OnLinkDuplicateExtra(const std::string& word);
  virtual void OnLinkError();
  virtual void OnLinkLengthError();
  virtual void ResetEncourage();
  // Points for newAnswerCount answers after a streak of currentEncIndex: each is worth its place in
  // the streak, at most 5; added to the level's combo. 0 while the combo system is closed.
  virtual int CheckRewardComboPoints(int currentEncIndex, int newAnswerCount);
  virtual void PlayRewardComboPointsAnim(int points, int total);
  void ShowEncourage(int encIdx) override;
  void UpdateExtraWordCount();
  void UpdateDictionaryButtonState(bool withAnim);
  // Pays the level's extra words in coins with their flight; onCompleted when they have landed (or
  // at the latest after CLEAR_COINS_TIMEOUT).
  void CheckFlyExtraFoundCoin(std::function<void()> onCompleted);

  // Flies a letter cell's coin from `from` to the coin display and pays coinNum on arrival (with the
  // coin display's update when updateCoin), then onPaid. Without a layer to fly it the coin is paid
  // at once: a coin marked received is never lost.
  void FlyLetterCoin(engine::Vector3 from, float delay, int coinNum, bool updateCoin, std::function<void()> onPaid);

  void FlyLetter(char16_t letter, float fromScale, float toScale, engine::Vector3 from, engine::Vector3 to,
                 float duration, float delay, std::function<void()> onCompleted);
  void FlyAndScaleLetter(char16_t letter, float fromScale, float toScale, engine::Vector3 from, engine::Vector3 to,
                         float duration, float delay, std::function<void()> onCompleted);
  void RecycleLetterFly(BaseLetterFlyView* view);
  void ClearFlyLetters();

  // ---- hint payment and the hint buttons ----
  // What a hint's revealed letters completed, worked out at the press: the answers it finished and
  // their combo points, the last answer left and whether the level ends.
  template <class LetterPtr, class Answer>
  struct HintOutcomeOf {
    std::vector<LetterPtr> solvedLetters;
    int comboPoints = 0;
    int totalComboPoints = 0;
    bool isLastAnswer = false;
    std::optional<Answer> lastAnswer;
    bool complete = false;
  };
  struct HintRule {
    BoosterType booster = BoosterType::CrossHint1;
    int price = 0;
    std::string reason;
    BIEvents::LogCoinCost::Reason analytics = BIEvents::LogCoinCost::Reason::CROSS_HINT1;
  };
  // The mode's rule of hint 1, 2 or 3 (the price read from the tuning row now).
  virtual HintRule RuleOf(int hint) const = 0;
  // A booster of a listed kind first, then the coins; without either the mode's coin source opens.
  bool CanConsumeBoostersOrCoin(const std::vector<BoosterType>& boosterTypes, int coin);
  bool ConsumeBoostersOrCoin(const std::vector<BoosterType>& boosterTypes, int coin, const std::string& reason,
                             bool& costCoin);
  // Pays for hint 1, 2 or 3 and reports coins spent; false when it could not be paid.
  bool PayHint(int hint);
  void UpdateBoosterViewByType(BoosterType type);
  // The button of hint 1, 2 or 3 shows the boosters held (count < 0: read now), else the price.
  void UpdateHintView(int hint, int count);
  void ClearHintViews();

  // The automated-play step: in play, 300 debug coins and the third hint.
  void DoAIStep(const std::string& command) override;

  // ---- the rewarded video for coins ----
  static bool RewardedVideoReady();
  // The coins one video pays, read from the tuning row now.
  static int LevelRvCoin();

  // ---- the hint reminder (started by no screen yet) ----
  void OpenHintRemindCheck();
  void CloseHintRemindCheck();
  void ResetHintRemind();
  // Cross nudges its hint buttons in turn; Connect plays nothing.
  virtual void PlayNextHintRemind() { ++hintRemindIndex; }

  // ---- read by the concrete screens and tests ----
  int EncIndex() const { return encIndex; }
  float TargetLetterScale() const { return targetLetterScale; }
  bool CanShowCoin() const { return canShowCoin; }
  const std::vector<char16_t>& LinkedChars() const { return linkedChars; }
  int SoundIndex() const { return soundIndex; }
  std::size_t FlyingLetterCount() const { return letterFlyViews.size(); }

 protected:
  // ---- what the mode answers ----
  virtual bool IsPlayState() const = 0;
  virtual bool IsLinkingState() const = 0;
  virtual void SetPlayState() = 0;
  virtual void SetLinkingState() = 0;
  // Judges the word with the mode's model and dispatches the outcome.
  virtual void CheckResult(const std::string& word) = 0;
  // A pooled flying letter of the mode under `parent`.
  virtual BaseLetterFlyView* CreateLetterFly(engine::RectTransform* parent) = 0;
  // The scale at which letters leave the preview.
  virtual float PreviewLetterScale() const = 0;
  // Whether a letter-select step logs its own line.
  virtual bool LogsLetterSelect() const { return false; }
  // Whether the edge glow goes with a broken streak at once (Cross) or waits for the next praise.
  virtual bool HidesGlowOnReset() const { return false; }
  // Connect plays a sound for each extra letter landing; Cross a second bonus sound.
  virtual void OnExtraLetterLanded() {}
  virtual void PlayExtraWordSounds();
  // The mode's answer to a player who cannot pay: the shop or the rewarded-ad offer for coins.
  virtual void SendTooPoor() = 0;
  virtual BoosterView* HintBooster(int hint) const = 0;
  // Wires the three hint buttons and their count listeners.
  // Connect refreshes from the player data whatever count the event carries.
  void InitHintButtons(engine::Button* hint1, engine::Button* hint2, engine::Button* hint3, bool useEventCount);
  virtual void OnHint1ButtonClick() = 0;
  virtual void OnHint2ButtonClick() = 0;
  virtual void OnHint3ButtonClick() = 0;
  // A marker of a live hint; returned to its pool by its own Recycle when its clip has ended.
  template <class T>
  void RecycleHintView(std::vector<engine::Ref<T>>& views, T* view) {
    if (!view) return;
    view->Recycle();
    std::erase_if(views, [view](const engine::Ref<T>& r) { return r.Get() == view || !r; });
  }
  template <class T>
  static void ClearHintList(std::vector<engine::Ref<T>>& views) {
    for (const auto& ref : views)
      if (T* view = ref.Get()) view->Recycle();
    views.clear();
  }
  virtual void ClearModeHintViews() {}
  void ShowPrompt(const std::string& tid);

  // ---- the hint flows of both modes; D is the mode's screen ----
  // Whether the mode's model lets hint 1, 2 or 3 be used now.
  virtual bool CanUseHint(int hint) const = 0;
  // The start of every hint press: only in play; the reminder starts over, `sound` plays, and a
  // hint the model refuses now says so. True when the press goes on.
  bool BeginHintPress(int hint, const std::string& sound);
  // Arming Hint2 only asks whether it could be paid; the tap on a cell pays.
  bool CanPayHint(int hint);
  // The answers the hint's letters completed are spelled and scored now; a full board ends the
  // level completeDelay seconds on.
  template <class Outcome, class D>
  Outcome BookHintOutcome(D* mode, double completeDelay);
  // Hint2 armed: the board under the mask, the cells a hint may reveal lifted above it and
  // sparkling. Disarmed: all of that undone.
  template <class D>
  void ShowHint2Targets(D* mode, bool armed);
  // Hint3: the marker's clip, then one star from it to the cell of each revealed letter (five at the
  // most), the letter's coin paid as its star leaves and the coin display caught up once they have
  // landed. Without a marker the letters show their hint at once.
  template <class D, class Marker, class LetterPtr>
  void CastHint3Stars(std::vector<engine::Ref<Marker>> D::*markers, Marker* marker, const std::vector<LetterPtr>& letters);
  static constexpr int HINT3_STARS = 5;
  // Stars pay their coins without the display; it catches up when they have landed.
  void RefreshCoinsAfterStars();
  static constexpr float HINT3_STAR_FLIGHT = 0.6f;

  // "+N" with the coins one video pays, read once at set-up.
  void InitRewardedAdCountText();
  // The tap on a rewarded-ad control: logged and clicked; with a video ready the screen's touch is
  // off for a second and the video shows. A video watched to the end opens the reward popup, whose
  // collect pays the coins (read at the tap) before they fly from the screen.
  void WatchRewardedAdForCoins();

  // ---- what the concrete screens of a mode share ----
  // The top bar under the dialog's name with `flags`; its settings button (saving the snapshot
  // first) opens the in-puzzle menu and its help button the mode's how-to-play page, while operable.
  void InitModeTopBar(PuzzleType type, int flags);
  // The resumed level (its snapshot is read at most once, whichever level it belonged to).
  template <class Data>
  bool ResumeModeSnapshot(PuzzleType type, int lv, int small);
  // Combo points count only on levels above the mode's highest cleared one, with the feature on.
  bool ModeComboOpen(PuzzleType type) const;
  // Records the pass in the mode's record and asks for the mode's level-clear screen.
  static void SwitchToModeClear(PuzzleType type, int lv, int combo);

  // The button's click runs the handler while the screen lives.
  template <class D>
  void BindClick(engine::Button* button, void (D::*handler)()) {
    if (!button) return;
    engine::Ref<D> self(static_cast<D*>(this));
    button->onClick().AddListener([self, handler] {
      if (D* d = self.Get()) (d->*handler)();
    });
  }

  // Registers a pool kind from a view holder template (the first template of a kind stays).
  static void RegisterPool(ReusableGameObjectType type, const engine::Template* prefab);
  void HideGlow();
  void UpdateLinkedDisplay();
  void StartPreviewHide();
  void PlayWordLinkSound(const std::string& sound) { PlaySound(sound, 1.0f); }

  bool canShowCoin = true;
  float targetLetterScale = 1.0f;
  int soundIndex = 0;
  int encIndex = 0;
  bool isDictionaryButtonShowing = false;
  std::vector<char16_t> linkedChars;
  std::vector<engine::Ref<BaseLetterFlyView>> letterFlyViews;
  engine::TaskHandle hideCoroutine;
  engine::TaskHandle hintCheckCoroutine;
  float lastRightTimeToNow = 0.0f;
  bool isPlayHintRemind = false;
  int hintRemindIndex = 0;

 private:
  engine::Task DoAutoCheckHintRemind();
  // A pooled flying letter showing `letter`, kept until it lands; none without a layer to fly it.
  BaseLetterFlyView* StartLetterFly(char16_t letter);
  // The landing of a flying letter: back to its pool, then onCompleted, while the screen lives.
  std::function<void()> LetterFlyLanded(BaseLetterFlyView* view, std::function<void()> onCompleted);
};

template <class Outcome, class D>
Outcome WordLinkPuzzleDialog::BookHintOutcome(D* mode, double completeDelay) {
  Outcome out;
  auto* m = mode->Model();
  if (!m) return out;
  const auto solved = m->GetHintSolvedAnswers();
  out.solvedLetters = mode->ChangeSolvedAnswerModel(solved);
  out.comboPoints = CheckRewardComboPoints(encIndex, static_cast<int>(solved.size()));
  out.totalComboPoints = puzzleData ? puzzleData->Combo() : 0;
  encIndex += static_cast<int>(solved.size());
  out.isLastAnswer = m->GetLastAnswer(out.lastAnswer);
  if (!out.solvedLetters.empty()) out.complete = mode->CheckLevelComplete(static_cast<float>(completeDelay));
  return out;
}

template <class D>
void WordLinkPuzzleDialog::ShowHint2Targets(D* mode, bool armed) {
  BaseWordLinkPuzzleView* v = WordLinkView();
  AreaMask* mask = v ? v->areaMask.Get() : nullptr;
  if (mask && armed) mask->Show();
  if (mask && !armed) mask->Hide();
  for (const auto& letter : mode->LettersCanHint()) {
    auto* cell = mode->CellOf(letter);
    if (!cell) continue;
    if (!armed) {
      cell->StopHint2Partical();
      continue;
    }
    if (mask) mask->BringGameObjectToFront(cell->gameObject());
    cell->PlayHint2Partical();
  }
}

template <class D, class Marker, class LetterPtr>
void WordLinkPuzzleDialog::CastHint3Stars(std::vector<engine::Ref<Marker>> D::*markers, Marker* marker,
                                          const std::vector<LetterPtr>& letters) {
  D* mode = static_cast<D*>(this);
  if (!marker) {
    for (const LetterPtr& letter : letters)
      if (auto* cell = mode->CellOf(letter)) cell->BeHinted(true);
    return;
  }
  std::vector<engine::Ref<StarView>> stars;
  for (int i = 0; i < HINT3_STARS; ++i) {
    StarView* star = StarView::Create(marker->starRoots[static_cast<std::size_t>(i)].Get());
    if (star) star->Adjust();
    stars.emplace_back(star);
  }
  PlayWordLinkSound("e_magic_hint");
  marker->Reset();
  (mode->*markers).emplace_back(marker);
  engine::Ref<D> self(mode);
  engine::Ref<Marker> ref(marker);
  marker->PlayAnim([self, ref, stars, letters, markers] {
    D* d = self.Get();
    if (!d) return;
    d->RecycleHintView(d->*markers, ref.Get());
    bool anyCoin = false;
    for (int i = 0; i < HINT3_STARS; ++i) {
      StarView* star = stars[static_cast<std::size_t>(i)].Get();
      const auto index = static_cast<std::size_t>(i);
      auto* cell = index < letters.size() ? d->CellOf(letters[index]) : nullptr;
      if (!cell) {
        if (star) star->Recycle();
        continue;
      }
      anyCoin = d->CheckAndRewardLetterCoin(letters[index], cell, false, 0.5f) || anyCoin;
      engine::Ref<std::remove_pointer_t<decltype(cell)>> target(cell);
      auto land = [self, target, i] {
        D* dialog = self.Get();
        if (!dialog) return;
        if (i == 0) dialog->PlayWordLinkSound("e_game_hint_appear");
        if (auto* shown = target.Get()) shown->BeHinted(true);
      };
      if (star) {
        star->FlyToAndExplode(d->WordLinkView()->flyRoot.Get(), cell->transform()->position(), 0.0f, HINT3_STAR_FLIGHT,
                              land);
      } else {
        land();
      }
    }
    d->PlayWordLinkSound("e_magic_hint_out");
    if (anyCoin) d->RefreshCoinsAfterStars();
  });
}

template <class Data>
bool WordLinkPuzzleDialog::ResumeModeSnapshot(PuzzleType type, int lv, int small) {
  PuzzleManager* manager = PuzzleManager::Instance();
  std::unique_ptr<Data> data = manager->TryResumeSnapshot<Data>(type, lv, small);
  manager->ClearSnapshot(type);
  if (!data) return false;
  puzzleData = std::move(data);
  return true;
}
