#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "core/bi_events.h"
#include "core/scene_events.h"
#include "data/puzzle_manager.h"
#include "data/user_data.h"
#include "engine/animation/animation.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/resources.h"
#include "engine/task.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/event_interfaces.h"
#include "engine/ui/text.h"
#include "modes/wordlink/base_letter_fly_view.h"
#include "modes/wordlink/combo_reward_display.h"
#include "modes/wordlink/screen_edge_encourage_display.h"
#include "modes/wordlink/select_area_view.h"
#include "runtime/game_runtime.h"
#include "screens/base/base_puzzle_dialog.h"
#include "screens/base/base_puzzle_view.h"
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

  // ---- letter coins ----
  // A letter's coin is paid the moment its letter is won (spelled, or revealed by a hint): marked
  // received, added to the balance and saved at once, so a pause and a kill lose nothing. The flight
  // from its cell only shows it. True when a coin was paid (and saved).
  template <class LetterPtr>
  bool PayLetterCoins(const std::vector<LetterPtr>& letters);
  // The coin of a cell whose letter has just appeared: hidden on the cell and flown to the coin
  // display (paid first, should it not be yet). False when there is no coin to show.
  template <class LetterPtr, class View>
  bool ShowLetterCoin(const LetterPtr& letter, View* view, bool updateCoin, float delay);
  // Flies a coin from `from` to the coin display; the display catches up on arrival when updateCoin.
  void FlyLetterCoin(engine::Vector3 from, float delay, bool updateCoin);
  // The coins of one letter cell.
  virtual int LetterCoinValue() const = 0;
  // The board's coin letters marked received (spelled, revealed or paid).
  virtual int ReceivedCoinLetters() const = 0;
  // Pays the board's received coin letters beyond the count the player data holds as paid, and
  // raises the count with the coins (see UserData::LetterCoinsPaid); the coins paid. Nothing once
  // the clear is booked.
  int PayOwedLetterCoins();
  // A resumed board may be ahead of the paid count (a kill after its write, before the player
  // data's): the difference is paid and saved now.
  void SettleLetterCoins();
  // The board's key in the paid counts: "<puzzle type>:<level>".
  std::string CoinBoard() const;
  // Coins paid for letters since the last analytics line.
  int CachedCharCoin() const { return cachedCharCoin; }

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
  virtual void SetFinishState() = 0;
  // Whether the level's board was built: a level to play at all.
  virtual bool HasBoard() const = 0;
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
  // The definitions page for these words (logged as a word tap).
  static void OpenDefinitions(const std::vector<std::string>& words, DictionaryType type);

  // ---- judging, board taps and right answers, the same in both modes; D is the mode's screen ----
  // Judges the word with the mode's model: a right or repeated answer goes back to the mode, the
  // other outcomes to the ones shared here.
  template <class D>
  void JudgeLinkedWord(D* mode, const std::string& word);
  // The view of type T under the pointer, or none.
  template <class T>
  static T* HitView(const engine::PointerEventData& eventData) {
    engine::GameObject* hit = eventData.currentRaycastObject();
    return hit ? hit->GetComponent<T>() : nullptr;
  }
  // A tap on a board cell: the Hint2 target while Hint2 waits for one, else the definitions of the
  // filled answers through it.
  template <class D, class Cell>
  void TapBoardCell(D* mode, Cell* cell, bool waitingForHint2);
  // A right answer: spelled in the model with the answers hints had finished, its coins paid and the
  // level's end booked now; its letters fly from the preview into their cells 0.2 s on, and the
  // praise, combo points and last-answer glow follow.
  template <class D, class Answer, class LetterPtr>
  void PlayLinkRight(D* mode, const Answer& answer, const std::vector<LetterPtr>& letters);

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
  // The revealed letters' coins are paid now too.
  template <class Outcome, class D, class LetterPtr>
  Outcome BookHintOutcome(D* mode, double completeDelay, const std::vector<LetterPtr>& revealed);
  // Hint2 armed: the board under the mask, the cells a hint may reveal lifted above it and
  // sparkling. Disarmed: all of that undone.
  template <class D>
  void ShowHint2Targets(D* mode, bool armed);
  // Hint3: the marker's clip, then one star from it to the cell of each revealed letter (five at the
  // most), the letter's coin paid as its star leaves and the coin display caught up once they have
  // landed. Without a marker the letters show their hint at once.
  template <class D, class Marker, class LetterPtr>
  void CastHint3Stars(std::vector<engine::Ref<Marker>> D::*markers, Marker* marker,
                      const std::vector<LetterPtr>& letters);
  static constexpr int HINT3_STARS = 5;
  // Stars pay their coins without the display; it catches up when they have landed.
  void RefreshCoinsAfterStars();
  // The player data and, while the level is in play, its snapshot, written now; the grant noted.
  void SaveGrant(const std::string& what);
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
  // The resumed level (its snapshot is read at most once, whichever level it belonged to). A full
  // board, which no word or hint can change, was saved with the last answer's letter coins and then
  // kept from its clear by a kill or a refused write: the player won it, so its clear is booked once
  // the screen has opened (BookResumedClear), granted then for the first time. Where the saves hold
  // the level's clear already, the board is what that clear's lost deletion left: it goes and the
  // level starts afresh, since booking it again would pay its extra words (and a Connect board's
  // letters) a second time.
  template <class Data, class Model>
  bool ResumeModeSnapshot(PuzzleType type, int lv, int small);
  // Whether the record, or the player data's mark of a first clear, holds the level's clear.
  static bool ClearHeld(PuzzleType type, int lv);
  // The full board resumed is finished and its clear booked now, its screen after a moment.
  void BookResumedClear();
  static constexpr float RESUMED_CLEAR_DELAY = 1.0f;
  bool ResumedFullBoard() const { return resumedFull; }
  // Combo points count only on levels above the mode's highest cleared one, with the feature on.
  bool ModeComboOpen(PuzzleType type) const;
  // A level with no board to play (missing, or its grid does not build) is left as the Spell screen
  // leaves one: a message and back to the hall. True when it was left.
  bool LeaveIfUnplayable();
  // The board is full: the snapshot goes, the pass is recorded and the extra words' coins are paid,
  // all saved at once; the flights that follow and the level-clear screen only show it. Once a level.
  void BookLevelClear();
  // The level is won: Finish, touch off, the clear booked now and its screen after `delay`.
  void FinishLevel(float delay);
  // The level's end after its delay: the snapshot goes, the streak ends, the extra words' coins fly,
  // the screen plays its exit and pops, then the mode hands over to its level clear with the time
  // the level took.
  template <class D>
  void PlayClearSequence(D* mode);
  // Asks for the mode's level-clear screen, with the pass booked at the clear.
  void SwitchToModeClear(PuzzleType type, int lv, int combo);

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
  int cachedCharCoin = 0;
  // Letters whose coin is paid but still shows on its cell.
  std::set<const void*> unshownCoins;
  bool clearBooked = false;
  bool clearFirstPass = false;
  // The board was resumed full (see ResumeModeSnapshot).
  bool resumedFull = false;
  int clearCoinsFrom = 0;
  int clearCoinsTo = 0;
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

template <class Outcome, class D, class LetterPtr>
Outcome WordLinkPuzzleDialog::BookHintOutcome(D* mode, double completeDelay, const std::vector<LetterPtr>& revealed) {
  Outcome out;
  auto* m = mode->Model();
  if (!m) return out;
  // The hint has acted on the board: the board and its price are written at once.
  if (!PayLetterCoins(revealed)) SaveGrant("hint");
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
      anyCoin = d->ShowLetterCoin(letters[index], cell, false, 0.5f) || anyCoin;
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

template <class Data, class Model>
bool WordLinkPuzzleDialog::ResumeModeSnapshot(PuzzleType type, int lv, int small) {
  PuzzleManager* manager = PuzzleManager::Instance();
  std::unique_ptr<Data> data = manager->TryResumeSnapshot<Data>(type, lv, small);
  manager->ClearSnapshot(type);
  if (!data) return false;
  Model probe;
  probe.Init(data.get());
  resumedFull = probe.IsFillCompleted();
  if (resumedFull && ClearHeld(type, lv)) {
    engine::Log::Warning("WordLink", "the saved board of level " + std::to_string(lv) +
                                         " is full and its clear is held already: it starts afresh");
    resumedFull = false;
    return false;
  }
  puzzleData = std::move(data);
  return true;
}

template <class LetterPtr>
bool WordLinkPuzzleDialog::PayLetterCoins(const std::vector<LetterPtr>& letters) {
  if (!canShowCoin) return false;
  int paid = 0;
  for (const LetterPtr& letter : letters) {
    if (!letter || !letter->HasCoin() || letter->IsCoinReceived()) continue;
    letter->SetIsCoinReceived(true);
    unshownCoins.insert(letter.get());
    ++paid;
  }
  if (paid == 0) return false;
  // By the count, not by the letters just marked: a board resumed behind the paid count (its last
  // write lost to a kill) pays its letters won again nothing more.
  PayOwedLetterCoins();
  SaveGrant("letter coin");
  return true;
}

template <class LetterPtr, class View>
bool WordLinkPuzzleDialog::ShowLetterCoin(const LetterPtr& letter, View* view, bool updateCoin, float delay) {
  if (!canShowCoin || !letter || !letter->HasCoin()) return false;
  if (!letter->IsCoinReceived()) PayLetterCoins(std::vector<LetterPtr>{letter});
  if (unshownCoins.erase(letter.get()) == 0) return false;
  if (view) view->HideCoin();
  PlayWordLinkSound("e_game_char_reach_coin");
  FlyLetterCoin(view ? view->transform()->position() : engine::Vector3{}, delay, updateCoin);
  return true;
}

template <class D>
void WordLinkPuzzleDialog::JudgeLinkedWord(D* mode, const std::string& word) {
  auto* m = mode->Model();
  if (!m) return;
  const auto result = m->CheckResult(word);
  using Type = decltype(result.type);
  switch (result.type) {
    case Type::Right:
      if (result.answer) mode->OnLinkRight(*result.answer);
      break;
    case Type::Extra: OnLinkExtra(word); break;
    case Type::DuplicateExtra: OnLinkDuplicateExtra(word); break;
    case Type::Error:
      OnLinkError();
      ResetEncourage();
      break;
    case Type::LengthError:
      OnLinkLengthError();
      ResetEncourage();
      break;
    case Type::DuplicateSpelled:
      if (result.answer) mode->OnLinkDuplicate(*result.answer);
      break;
  }
}

template <class D, class Cell>
void WordLinkPuzzleDialog::TapBoardCell(D* mode, Cell* cell, bool waitingForHint2) {
  if (waitingForHint2) {
    mode->DoHint2(cell);
    return;
  }
  auto* m = mode->Model();
  if (!cell || !m) return;
  std::vector<std::string> words;
  for (const auto& answer : mode->AnswersThrough(*cell)) {
    if (m->IsAnswerFilled(answer)) words.push_back(answer.Word());
  }
  if (words.empty()) return;
  OpenDefinitions(words, mode->DefinitionPage(words.size()));
}

template <class D, class Answer, class LetterPtr>
void WordLinkPuzzleDialog::PlayLinkRight(D* mode, const Answer& answer, const std::vector<LetterPtr>& letters) {
  auto* m = mode->Model();
  BaseWordLinkPuzzleView* v = WordLinkView();
  if (!m || !v) return;
  m->SpellAnswer(answer);
  PayLetterCoins(letters);
  const auto solved = m->GetHintSolvedAnswers();
  const std::vector<LetterPtr> solvedLetters = mode->ChangeSolvedAnswerModel(solved);
  const int gained = static_cast<int>(solved.size()) + 1;
  const int comboPoints = CheckRewardComboPoints(encIndex, gained);
  const int totalComboPoints = puzzleData ? puzzleData->Combo() : 0;
  encIndex += gained;
  std::optional<Answer> lastAnswer;
  const bool isLastAnswer = m->GetLastAnswer(lastAnswer);
  if (v->linkedAreaView) v->linkedAreaView->DoSpelledAnim();

  const std::vector<engine::Vector3> from =
      v->linkedAreaView ? v->linkedAreaView->GetLetterPositions() : std::vector<engine::Vector3>{};
  engine::Ref<D> self(mode);
  Delay(0.2, [self, letters, from] {
    D* d = self.Get();
    if (!d) return;
    for (std::size_t i = 0; i < letters.size(); ++i) {
      const LetterPtr& letter = letters[i];
      auto* cell = d->CellOf(letter);
      if (!cell) continue;
      engine::Ref<std::remove_pointer_t<decltype(cell)>> target(cell);
      const engine::Vector3 to = cell->transform()->position();
      const engine::Vector3 start = i < from.size() ? from[i] : to;
      d->FlyLetter(letter->Letter(), D::FLY_FROM_SCALE, d->targetLetterScale, start, to, D::LETTER_FLY_SECONDS,
                   0.1f * static_cast<float>(i), [self, target, letter] {
                     D* dialog = self.Get();
                     auto* view = target.Get();
                     if (!dialog || !view) return;
                     dialog->ShowLetterSpelled(view);
                     dialog->PlayWordLinkSound("e_game_right_fly");
                     dialog->ShowLetterCoin(letter, view, true, 0.0f);
                   });
    }
  });
  const int n = static_cast<int>(letters.size());
  const bool complete = mode->CheckLevelComplete(mode->LinkRightCompleteDelay(n, !solvedLetters.empty()));
  const int streak = encIndex;
  Delay(mode->LinkRightShowDelay(n),
        [self, solvedLetters, streak, comboPoints, totalComboPoints, isLastAnswer, lastAnswer, complete] {
          D* d = self.Get();
          if (!d) return;
          if (!solvedLetters.empty()) {
            d->ShowSolvedByHints(solvedLetters);
            d->UpdateDictionaryButtonState(true);
            d->ShowEncourage(streak);
          } else {
            d->ShowEncourage(streak);
            d->UpdateDictionaryButtonState(true);
          }
          if (comboPoints > 0) d->PlayRewardComboPointsAnim(comboPoints, totalComboPoints);
          if (isLastAnswer && lastAnswer) d->HighLightLastAnswer(*lastAnswer);
          if (complete) d->PlayWordLinkSound("e_level_clear");
        });
  PlayWordLinkSound("e_link_right");
}

template <class D>
void WordLinkPuzzleDialog::PlayClearSequence(D* mode) {
  BasePuzzleDialog::OnPuzzleClear();
  ResetEncourage();
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  exitTime = runtime ? runtime->GetServerTimeUTC() : DateTime::UtcNow();
  const float costTime = static_cast<float>(exitTime.SecondsSince(enterTime));
  engine::Ref<D> self(mode);
  CheckFlyExtraFoundCoin([self, costTime] {
    D* d = self.Get();
    if (!d) return;
    d->PlayDialogExitAnim([self, costTime] {
      D* dialog = self.Get();
      auto* data = dialog ? dialog->PuzzleData() : nullptr;
      if (!data) return;
      dialog->OnSwitchToClearDialog(data->GetId(), data->WordFound(), data->Hint1(), data->Hint2(), data->Hint3(),
                                    costTime, data->Combo());
    });
  });
}
