/*
 * Carries the play flow that the concrete word-link screens share. A link on the letter wheel runs
 * from OnLinkStart through letter selection to OnLinkEnd, which hands the word to CheckResult, and
 * the outcome methods play its animations, sounds and flying letters. Coins are added to the user
 * data first and the flights only show them, so booking a clear or settling letter coins must not
 * wait for an animation. A hint press is checked, then paid by booster or coins. Delayed callbacks
 * that need the dialog hold an engine::Ref and test it, since the dialog can go away while they
 * wait.
 */
#include "modes/wordlink/word_link_puzzle_dialog.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "core/bi_events.h"
#include "core/event_manager.h"
#include "core/game_event_component.h"
#include "core/game_utils.h"
#include "core/scene_events.h"
#include "core/top_button_events.h"
#include "core/string_format.h"
#include "core/ui_events.h"
#include "core/user_data_events.h"
#include "data/base_puzzle_model.h"
#include "data/letter_block.h"
#include "data/localization_manager.h"
#include "data/puzzle_manager.h"
#include "data/tables/table_manager.h"
#include "engine/log.h"
#include "modes/wordlink/rules/word_link_levels.h"
#include "core/property_events.h"
#include "runtime/ad_manager.h"
#include "runtime/feature_manager.h"
#include "runtime/game_runtime.h"
#include "runtime/level_clear_rewards.h"
#include "runtime/grant_ledger.h"
#include "runtime/hint_payment.h"
#include "ui/common_top_layer.h"
#include "runtime/reusable_game_object_manager.h"

namespace {
constexpr const char* TAG = "WordLink";
}  // namespace

void WordLinkPuzzleDialog::RegisterPool(ReusableGameObjectType type, const engine::Template* prefab) {
  ReusableGameObjectManager::Instance()->RegisterReusable(type, 0, prefab);
}

// ---- what the concrete screens share ----

void WordLinkPuzzleDialog::InitModeTopBar(PuzzleType type, int flags) {
  // The top bar is shared between dialogs, so its state is switched under this dialog's name and
  // the listeners below drop clicks that carry another tag.
  CommonTopLayer::SwitchState(DialogName(), flags, false);
  EventRegistrar events = GetEventComp();
  events->Listen<TopButtonEvents::SettingButtonClick>([this, type](const TopButtonEvents::SettingButtonClick& e) {
    if (e.tag != DialogName() || !IsOperable()) return;
    // The board is saved before the menu opens, so leaving from there keeps the progress made so
    // far.
    TrySaveSnapshot();
    EventManager::GlobalSend(SceneEvents::OpenGameMenuDialog::Create(type, level));
  });
  events->Listen<TopButtonEvents::HelpButtonClick>([this, type](const TopButtonEvents::HelpButtonClick& e) {
    if (e.tag == DialogName() && IsOperable()) EventManager::GlobalSend(SceneEvents::OpenHowToPlayDialog::Create(type));
  });
}

// Combos count only on a level beyond the highest one cleared: with MaxClearLevel() at 11, level
// 12 has them and a replay of 11 does not. A mode without a record has none.
bool WordLinkPuzzleDialog::ModeComboOpen(PuzzleType type) const {
  const PuzzleRecord* record = WordLinkLevels::GetRecord(type);
  return FeatureManager::HasComboSystem() && record && record->MaxClearLevel() < level;
}

// Books the clear once per dialog, however many of the closing steps call it: the flag is set
// before any work, so a later call returns at once and leaves clearFirstPass and the two coin
// balances as the first one set them. Without puzzle data nothing is booked and the flag stays
// down.
void WordLinkPuzzleDialog::BookLevelClear() {
  if (clearBooked || !puzzleData) return;
  clearBooked = true;
  const PuzzleType type = puzzleData->GetPuzzleType();
  PuzzleRecord* record = WordLinkLevels::GetRecord(type);
  clearFirstPass = record && record->PassLevel(level);
  const int words = static_cast<int>(puzzleData->ExtraFound().size());
  auto row = TableManager::Instance().GetGameConfigByID(1);
  // Each extra word found pays the configured amount, so 4 words at 5 coins give 20. A missing
  // config row makes it 0, and the coin step below is then skipped.
  const int coins = words * (row ? row->LevelExtraCoinGp() : 0);
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  // The board is done: its paid count goes with the clear's save.
  if (runtime) runtime->GetUserData().SetLetterCoinsPaid(CoinBoard(), 0);
  if (runtime && coins > 0) {
    // Both balances are kept because the coins are added here, while the flight that shows them
    // comes later in CheckFlyExtraFoundCoin.
    clearCoinsFrom = runtime->GetUserData().Coin();
    clearCoinsTo = runtime->GetUserData().AddCoin(coins, "extra");
    EventManager::GlobalSend(BIEvents::LogCoinGet::Create(coins, BIEvents::LogCoinGet::Reason::EXTRA_WORD));
  }
  // The next level's unlock and the clear's rewards go with the pass, as the Stack level's do: a
  // kill before the clear screen neither locks the next level nor loses what that screen shows.
  // After the extra coins, so the section's flight starts from the balance the first one ends at.
  LevelClearRewards::Grant(type, level, clearFirstPass);
  // The player data (coins, rewards and the mark of this clear) is written first, the record only
  // once it is kept, then the board is dropped: a kill after the first write leaves a pass the next
  // run puts back into the record from that mark (LevelClearRewards), a kill before it or after its
  // refusal nothing of the clear, with the board kept to play it again. A refused write stays due in
  // the file layer.
  if (LevelClearRewards::SaveClear(type, level)) PuzzleManager::Instance()->ClearSnapshot(type);
  GrantLedger::Note("word-link clear");
}

// A level counts as cleared if the record reaches it, or if the user data still carries the mark
// of exactly this level. The second test covers a run that ended after the player data was written
// but before the record was.
bool WordLinkPuzzleDialog::ClearHeld(PuzzleType type, int lv) {
  const PuzzleRecord* record = WordLinkLevels::GetRecord(type);
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  return (record && record->MaxClearLevel() >= lv) || (runtime && runtime->GetUserData().FirstClearHeld(type) == lv);
}

// Handles a saved board that has no letters left to find: no link can end it any more, so the
// clear is started from here, with its own delay before the clear step.
void WordLinkPuzzleDialog::BookResumedClear() {
  engine::Log::Info(TAG, "the saved board of level " + std::to_string(level) + " is full: its clear is booked now");
  FinishLevel(RESUMED_CLEAR_DELAY);
  PlayWordLinkSound("e_level_clear");
}

// Ends play in a fixed order: state and touch first, so no further link or hint can start, then
// the booking, and only then the wait. Booking before the wait means that closing the game during
// the delay loses nothing of the clear.
void WordLinkPuzzleDialog::FinishLevel(float delay) {
  SetFinishState();
  SetTouchEnabled(false);
  BookLevelClear();
  engine::Ref<WordLinkPuzzleDialog> self(this);
  Delay(delay, [self] {
    if (WordLinkPuzzleDialog* d = self.Get()) d->OnPuzzleClear();
  });
}

void WordLinkPuzzleDialog::SwitchToModeClear(PuzzleType type, int lv, int combo) {
  // Does nothing if FinishLevel has booked already. It has to come before the event, which passes
  // on the clearFirstPass value set by the booking.
  BookLevelClear();
  EventManager::GlobalSend(SceneEvents::SwitchToSettlementDialog::Create(type, lv, clearFirstPass, combo));
}

// ---- the wheel's controller ----

bool WordLinkPuzzleDialog::IsSelectAreaTouchEnabled() { return IsTouchEnabled() && IsPlayState(); }

void WordLinkPuzzleDialog::OnLinkStart() {
  // A hide still pending from the previous word must go: if this link ended quickly, the old timer
  // would take the new word's preview away too early.
  if (hideCoroutine.IsRunning()) hideCoroutine.Cancel();
  hideCoroutine = engine::TaskHandle();
  SetLinkingState();
  linkedChars.clear();
  UpdateLinkedDisplay();
  if (BaseWordLinkPuzzleView* v = WordLinkView(); v && v->linkedAreaView) v->linkedAreaView->Show();
  soundIndex = 0;
}

void WordLinkPuzzleDialog::OnSelectLetter(BaseLetterSelectView* letterView) {
  if (LogsLetterSelect()) engine::Log::Debug(TAG, "OnSelect");
  if (!letterView) return;
  linkedChars.push_back(letterView->GetLetter());
  UpdateLinkedDisplay();
  // The count picks the sound, so the first letter plays "e_game_char_select_01" and the third
  // "e_game_char_select_03". Taking a letter back steps it down again.
  soundIndex += 1;
  PlayWordLinkSound("e_game_char_select_0" + std::to_string(soundIndex));
}

void WordLinkPuzzleDialog::OnDeselectLetter(BaseLetterSelectView*) {
  if (!linkedChars.empty()) linkedChars.pop_back();
  UpdateLinkedDisplay();
  soundIndex -= 1;
  PlayWordLinkSound("e_game_char_select_0" + std::to_string(soundIndex));
}

// Closes a link. The play state is set before the word is judged, so a state that CheckResult
// sets, such as the finish of the level, is not overwritten here.
void WordLinkPuzzleDialog::OnLinkEnd(const std::string& word) {
  SetPlayState();
  BaseWordLinkPuzzleView* v = WordLinkView();
  if (v && v->selectAreaView) v->selectAreaView->ClearSelected();
  // Only the list is emptied, without refreshing the display: the preview must keep its letters
  // for the outcome animations, and OnLinkExtra reads their positions from it.
  linkedChars.clear();
  // The length is taken in letter units, since one accented letter can fill several bytes of the
  // string. A single letter is a mere tap: it is neither judged nor counted as an error, and the
  // preview goes at once.
  if (ToLetterUnits(word).size() < 2) {
    if (v && v->linkedAreaView) v->linkedAreaView->Hide();
    return;
  }
  CheckResult(word);
  StartPreviewHide();
}

void WordLinkPuzzleDialog::StartPreviewHide() {
  engine::Ref<WordLinkPuzzleDialog> self(this);
  hideCoroutine = Delay(HIDE_PREVIEW_DELAY, [self] {
    WordLinkPuzzleDialog* d = self.Get();
    // A new link may be using the preview by now, and hiding it then would blank the word being
    // drawn.
    if (!d || d->IsLinkingState()) return;
    if (BaseWordLinkPuzzleView* view = d->WordLinkView(); view && view->linkedAreaView) view->linkedAreaView->Hide();
  });
}

void WordLinkPuzzleDialog::UpdateLinkedDisplay() {
  if (BaseWordLinkPuzzleView* v = WordLinkView(); v && v->linkedAreaView) v->linkedAreaView->SetChars(linkedChars);
}

// ---- outcomes ----

void WordLinkPuzzleDialog::OnLinkExtra(const std::string& word) {
  if (model) model->AddExtraWord(word);
  BaseWordLinkPuzzleView* v = WordLinkView();
  if (!v) return;
  if (v->linkedAreaView) v->linkedAreaView->DoExtraAnim();
  const std::vector<engine::Vector3> from =
      v->linkedAreaView ? v->linkedAreaView->GetLetterPositions() : std::vector<engine::Vector3>{};
  const engine::Vector3 to = v->extraWordButton ? v->extraWordButton->transform()->position() : engine::Vector3{};
  const std::u16string letters = ToLetterUnits(word);
  engine::Ref<WordLinkPuzzleDialog> self(this);
  for (std::size_t i = 0; i < letters.size(); ++i) {
    const bool last = i + 1 == letters.size();
    // If the preview gives fewer positions than the word has letters, the remaining ones start at
    // the target and do not travel.
    const engine::Vector3 start = i < from.size() ? from[i] : to;
    // Starts are staggered by 0.1 s, so a four-letter word leaves at 0, 0.1, 0.2 and 0.3 s. With
    // equal flight times the last letter also lands last, which is why it alone updates the count
    // and the dictionary button.
    FlyAndScaleLetter(letters[i], PreviewLetterScale(), 0.0f, start, to, EXTRA_FLY_SECONDS,
                      0.1f * static_cast<float>(i), [self, last] {
                        WordLinkPuzzleDialog* d = self.Get();
                        if (!d) return;
                        d->OnExtraLetterLanded();
                        if (!last) return;
                        d->UpdateExtraWordCount();
                        d->UpdateDictionaryButtonState(true);
                      });
  }
  PlayExtraWordSounds();
}

void WordLinkPuzzleDialog::PlayExtraWordSounds() { PlayWordLinkSound("e_game_word_bonus"); }

void WordLinkPuzzleDialog::OnLinkDuplicateExtra(const std::string&) {
  EventManager::GlobalSend(
      UIEvents::ShowPromptText::Create(LocalizationManager::Instance()->Translate("TID_UI_BONUS_WORD_FOUND")));
  BaseWordLinkPuzzleView* v = WordLinkView();
  if (v && v->linkedAreaView) v->linkedAreaView->DoDuplicateExtraAnim();
  if (v && v->extraButtonShakeAnim) {
    // Rewound first so that a second repeat in quick succession starts the shake from its
    // beginning.
    v->extraButtonShakeAnim->Rewind();
    v->extraButtonShakeAnim->Play();
  }
  PlayWordLinkSound("e_game_word_repeat");
}

void WordLinkPuzzleDialog::OnLinkError() {
  if (BaseWordLinkPuzzleView* v = WordLinkView(); v && v->linkedAreaView) v->linkedAreaView->DoErrorAnim();
  PlayWordLinkSound("e_game_word_failed");
}

void WordLinkPuzzleDialog::OnLinkLengthError() { OnLinkError(); }

// The streak index goes back to zero in every case; whether the glow is hidden with it is left to
// the mode through HidesGlowOnReset.
void WordLinkPuzzleDialog::ResetEncourage() {
  encIndex = 0;
  if (!HidesGlowOnReset()) return;
  BaseWordLinkPuzzleView* v = WordLinkView();
  if (v && v->screenEdgeEncourageDisplay && v->screenEdgeEncourageDisplay->IsShowing()) HideGlow();
}

void WordLinkPuzzleDialog::HideGlow() {
  BaseWordLinkPuzzleView* v = WordLinkView();
  if (!v || !v->screenEdgeEncourageDisplay) return;
  engine::Ref<ScreenEdgeEncourageDisplay> glow(v->screenEdgeEncourageDisplay.Get());
  // The fade runs first and the effect is cleared in its callback, so the glow does not vanish in
  // the middle of it. The ref covers a display destroyed meanwhile.
  glow->Hide([glow] {
    if (ScreenEdgeEncourageDisplay* g = glow.Get()) g->HideEncourage();
  });
}

// Adds up the points for answers found by one link, each worth one step more than the last up to
// MAX_COMBO_POINTS. From index 1 with two answers, and a cap of at least 3, the steps are 2 and 3,
// so the sum is 5. The sum goes into the puzzle data here, but the caller's index is not moved on:
// that stays the caller's job.
int WordLinkPuzzleDialog::CheckRewardComboPoints(int currentEncIndex, int newAnswerCount) {
  if (!isComboSystemOpened) return 0;
  int c = currentEncIndex;
  int sum = 0;
  for (int i = 0; i < newAnswerCount; ++i) {
    c = std::min(MAX_COMBO_POINTS, c + 1);
    sum += c;
  }
  if (puzzleData) puzzleData->SetCombo(puzzleData->Combo() + sum);
  return sum;
}

void WordLinkPuzzleDialog::PlayRewardComboPointsAnim(int points, int total) {
  PlayWordLinkSound("e_game_tournament_flower_appear");
  if (BaseWordLinkPuzzleView* v = WordLinkView(); v && v->comboRewardDisplay) {
    v->comboRewardDisplay->PlayRewardPointsAnim(points, total);
  }
}

void WordLinkPuzzleDialog::ShowEncourage(int encIdx) {
  BasePuzzleDialog::ShowEncourage(encIdx);
  BaseWordLinkPuzzleView* v = WordLinkView();
  if (!v || !v->screenEdgeEncourageDisplay) return;
  if (encIdx <= 1) {
    HideGlow();
    return;
  }
  // Maps the streak to a glow level: 2 gives 0, 3 gives 1, and 4 or more gives 2. Values of 1 and
  // below have left above.
  const int glowLevel = std::min(encIdx, 4) - 2;
  if (!v->screenEdgeEncourageDisplay->IsShowing()) v->screenEdgeEncourageDisplay->Show();
  v->screenEdgeEncourageDisplay->ShowEncourage(glowLevel);
}

void WordLinkPuzzleDialog::UpdateExtraWordCount() {
  BaseWordLinkPuzzleView* v = WordLinkView();
  if (!v || !v->extraWordCountText) return;
  const int count = puzzleData ? static_cast<int>(puzzleData->ExtraFound().size()) : 0;
  // The text's parent is what shows or hides the counter, and it is switched on even when the
  // count is 0.
  if (engine::Transform* parent = v->extraWordCountText->transform()->parent()) parent->gameObject()->SetActive(true);
  v->extraWordCountText->SetText(StringFormatArgs("{0}", count));
}

// Shows the button once the first word is found. The flag lets the appearing animation play only
// on that first change; later calls with words found leave the button as it is.
void WordLinkPuzzleDialog::UpdateDictionaryButtonState(bool withAnim) {
  BaseWordLinkPuzzleView* v = WordLinkView();
  if (!v || !v->dictionaryButton) return;
  engine::Transform* parent = v->dictionaryButton->transform()->parent();
  if (!parent) return;
  const bool anyFound = puzzleData && !puzzleData->WordFound().empty();
  if (!isDictionaryButtonShowing && anyFound) {
    isDictionaryButtonShowing = true;
    parent->gameObject()->SetActive(true);
    if (withAnim) GameUtils::PlayDefaultAnim(parent->gameObject());
  } else if (!anyFound) {
    parent->gameObject()->SetActive(false);
  }
}

// Shows the extra-word coins flying to the balance, then runs onCompleted. With no coins or no
// runtime it completes at once, so a caller can rely on it to move on.
void WordLinkPuzzleDialog::CheckFlyExtraFoundCoin(std::function<void()> onCompleted) {
  // One completion, whichever comes first: the coins landing or the time limit.
  auto once = std::make_shared<std::function<void()>>(std::move(onCompleted));
  auto done = [once] {
    // The exchange empties the shared function before calling it, so the second of the two callers
    // finds nothing to run.
    if (auto f = std::exchange(*once, nullptr)) f();
  };
  // Makes sure the balances read below are set; it changes nothing if the clear is booked already.
  BookLevelClear();
  const int coins = clearCoinsTo - clearCoinsFrom;
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  if (coins <= 0 || !runtime) {
    done();
    return;
  }
  BaseWordLinkPuzzleView* v = WordLinkView();
  const engine::Vector3 from =
      v && v->extraWordButton ? v->extraWordButton->transform()->position() : engine::Vector3{};
  // Started before the flight, so the clear goes on even if the coins never report landing.
  Delay(CLEAR_COINS_TIMEOUT, done);
  engine::Ref<WordLinkPuzzleDialog> self(this);
  // Paid at the clear; the flight only counts the display up to it.
  runtime->FlyCoinCommon(
      clearCoinsFrom, clearCoinsTo, std::min(10, coins), from,
      [self, done] {
        if (self) done();
      },
      false);
}

// Shows a coin flying from a found letter; it pays nothing itself, that is PayOwedLetterCoins.
// When updateCoin is set, the landing refreshes the counter with the balance held at that moment.
void WordLinkPuzzleDialog::FlyLetterCoin(engine::Vector3 from, float delay, bool updateCoin) {
  auto landed = [updateCoin] {
    GameRuntime* runtime = GameRuntime::InstanceIfExists();
    if (!runtime || !updateCoin) return;
    EventManager::GlobalSend(UIEvents::UpdateCoinUI::Create(runtime->GetUserData().Coin(),
                                                            UIEvents::UpdateCoinUI::UpdateType::ZoomInOut, true));
  };
  EventManager* bus = EventManager::Instance();
  // With nobody listening, no animation would ever call the landing, so it runs directly and the
  // counter still gets its refresh.
  if (!bus || bus->ListenerCount(EventTypeOf<UIEvents::PlayFlyLetterCoinAnim>()) == 0) {
    landed();
    return;
  }
  bus->Send(UIEvents::PlayFlyLetterCoinAnim::Create(from, targetLetterScale, 0.34f, delay, 0.5f, std::move(landed)));
}

// Pays the coin letters received but not yet paid for on this board, and returns the coins added.
// With 5 received, 3 paid and a letter worth 2, it adds 4 coins and sets the paid count to 5, so
// calling it again gives 0. It does not save: SettleLetterCoins does that when something was paid.
int WordLinkPuzzleDialog::PayOwedLetterCoins() {
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  // The clearBooked test matters because BookLevelClear sets the paid count back to 0: paying
  // after it would count each received letter as owed again.
  if (!canShowCoin || clearBooked || !runtime || !puzzleData) return 0;
  UserData& user = runtime->GetUserData();
  const std::string board = CoinBoard();
  const int received = ReceivedCoinLetters();
  const int owed = received - user.LetterCoinsPaid(board);
  if (owed <= 0) return 0;
  const int coins = owed * LetterCoinValue();
  user.AddCoin(coins, "letter");
  // Stored in the same user data as the coins, so one write keeps both. Apart, a restart could pay
  // the same letters twice.
  user.SetLetterCoinsPaid(board, received);
  cachedCharCoin += coins;
  return coins;
}

void WordLinkPuzzleDialog::SettleLetterCoins() {
  if (PayOwedLetterCoins() > 0) SaveGrant("letter coin");
}

// The key the paid count is stored under, made of the mode's number and the level: mode 2 at level
// 15 gives "2:15". Paying and the reset at the clear must build it the same way, or the count
// would not be found.
std::string WordLinkPuzzleDialog::CoinBoard() const {
  const int type = puzzleData ? static_cast<int>(puzzleData->GetPuzzleType()) : -1;
  return std::to_string(type) + ":" + std::to_string(level);
}

void WordLinkPuzzleDialog::SaveGrant(const std::string& what) {
  // The board first, so a kill never leaves a hint's price paid for a reveal the board lost. Letter
  // coins are right in either order: their paid count is written with them.
  TrySaveSnapshot();
  EventManager::GlobalSend(
      UserDataEvents::ForceSaveUserData::Create(UserDataEvents::ForceSaveUserData::SaveType::Local));
  GrantLedger::Note(what);
}

// ---- hint payment ----

bool WordLinkPuzzleDialog::CanConsumeBoostersOrCoin(const std::vector<BoosterType>& boosterTypes, int coin) {
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  if (!runtime) return false;
  if (HintPayment::CanPay(runtime->GetUserData(), boosterTypes, coin)) return true;
  SendTooPoor();
  return false;
}

// Takes the payment. costCoin tells the caller whether coins went rather than a booster; it is
// cleared first, so it is also false on a refusal.
bool WordLinkPuzzleDialog::ConsumeBoostersOrCoin(const std::vector<BoosterType>& boosterTypes, int coin,
                                                 const std::string& reason, bool& costCoin) {
  costCoin = false;
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  if (!runtime) return false;
  // Just a starting value: it is read only when Pay reports that a booster was used.
  BoosterType used = BoosterType::CrossHint1;
  switch (HintPayment::Pay(runtime->GetUserData(), boosterTypes, coin, reason, used)) {
    case HintPayment::Paid::Booster: UpdateBoosterViewByType(used); return true;
    case HintPayment::Paid::Coins: costCoin = true; return true;
    case HintPayment::Paid::Refused: break;
  }
  // Word-link sends a player who cannot pay to its mode's coin source (the shop or the video offer).
  SendTooPoor();
  return false;
}

bool WordLinkPuzzleDialog::PayHint(int hint) {
  const HintRule rule = RuleOf(hint);
  bool costCoin = false;
  if (!ConsumeBoostersOrCoin({rule.booster}, rule.price, rule.reason, costCoin)) return false;
  // Logged only when coins were spent, as a booster has no coin price to report.
  if (costCoin) EventManager::GlobalSend(BIEvents::LogCoinCost::Create(rule.price, rule.analytics));
  return true;
}

void WordLinkPuzzleDialog::UpdateBoosterViewByType(BoosterType type) {
  for (int hint = 1; hint <= 3; ++hint) {
    if (RuleOf(hint).booster != type) continue;
    // A count of -1 makes UpdateHintView read the current number from the user data.
    if (hint == 1) EventManager::GlobalSend(UIEvents::UpdateHint1UI::Create(-1));
    if (hint == 2) EventManager::GlobalSend(UIEvents::UpdateHint2UI::Create(-1));
    if (hint == 3) EventManager::GlobalSend(UIEvents::UpdateHint3UI::Create(-1));
  }
}

// Refreshes one hint button. A negative count means "look it up", and without a runtime that gives
// 0; a count of zero or more is shown as given.
void WordLinkPuzzleDialog::UpdateHintView(int hint, int count) {
  const HintRule rule = RuleOf(hint);
  if (count < 0) {
    GameRuntime* runtime = GameRuntime::InstanceIfExists();
    count = runtime ? runtime->GetUserData().BoosterCount(rule.booster) : 0;
  }
  if (BoosterView* booster = HintBooster(hint)) booster->RefreshView(rule.price, count);
}

// Binds the three buttons and their refresh events. With useEventCount the number in the event is
// shown; without it the event is only a signal and the count is read from the user data.
void WordLinkPuzzleDialog::InitHintButtons(engine::Button* hint1, engine::Button* hint2, engine::Button* hint3,
                                           bool useEventCount) {
  BindClick(hint1, &WordLinkPuzzleDialog::OnHint1ButtonClick);
  BindClick(hint2, &WordLinkPuzzleDialog::OnHint2ButtonClick);
  BindClick(hint3, &WordLinkPuzzleDialog::OnHint3ButtonClick);
  EventRegistrar events = GetEventComp();
  events->Listen<UIEvents::UpdateHint1UI>(
      [this, useEventCount](const UIEvents::UpdateHint1UI& e) { UpdateHintView(1, useEventCount ? e.count : -1); });
  events->Listen<UIEvents::UpdateHint2UI>(
      [this, useEventCount](const UIEvents::UpdateHint2UI& e) { UpdateHintView(2, useEventCount ? e.count : -1); });
  events->Listen<UIEvents::UpdateHint3UI>(
      [this, useEventCount](const UIEvents::UpdateHint3UI& e) { UpdateHintView(3, useEventCount ? e.count : -1); });
  for (int hint = 1; hint <= 3; ++hint) UpdateHintView(hint, -1);
}

void WordLinkPuzzleDialog::ClearHintViews() { ClearModeHintViews(); }

// The checks made before a hint is paid for; true means the caller may go on. The reminder is
// reset before the later checks, so even a press that is then refused counts as activity.
bool WordLinkPuzzleDialog::BeginHintPress(int hint, const std::string& sound) {
  if (!IsPlayState()) return false;
  ResetHintRemind();
  PlayWordLinkSound(sound);
  if (!model) return false;
  // Tested before any payment, so a hint that cannot act now costs nothing.
  if (!CanUseHint(hint)) {
    ShowPrompt("TID_CODE_ITEM_IN_USE");
    return false;
  }
  return true;
}

bool WordLinkPuzzleDialog::CanPayHint(int hint) {
  const HintRule rule = RuleOf(hint);
  return CanConsumeBoostersOrCoin({rule.booster}, rule.price);
}

void WordLinkPuzzleDialog::RefreshCoinsAfterStars() {
  // Captures nothing, so it needs no ref to the dialog, and the balance is read when the delay
  // ends, including coins added in the meantime.
  Delay(1.05, [] {
    if (GameRuntime* runtime = GameRuntime::InstanceIfExists()) {
      EventManager::GlobalSend(UIEvents::UpdateCoinUI::Create(runtime->GetUserData().Coin(),
                                                              UIEvents::UpdateCoinUI::UpdateType::ZoomInOut, true));
    }
  });
}

// Returns true when there is no board and the dialog is already on its way back to the hall; the
// caller must then stop setting up the level.
bool WordLinkPuzzleDialog::LeaveIfUnplayable() {
  if (HasBoard()) return false;
  engine::Log::Error("WordLink", "level " + std::to_string(level) + " cannot be played: back to the hall");
  SetFinishState();
  SetTouchEnabled(false);
  ShowPrompt("TID_CODE_LEVEL_UNAVAILABLE");
  EventManager::GlobalSend(SceneEvents::SwitchToGameHallDialog::Create(ShiftDir::None, true));
  return true;
}

void WordLinkPuzzleDialog::OpenDefinitions(const std::vector<std::string>& words, DictionaryType type) {
  EventManager::GlobalSend(BIEvents::LogTapBtn::Create(BIEvents::LogTapBtn::Reason::WORD_DIC));
  EventManager::GlobalSend(SceneEvents::OpenDictionaryDialog::Create(words, type));
}

void WordLinkPuzzleDialog::ShowPrompt(const std::string& tid) {
  EventManager::GlobalSend(UIEvents::ShowPromptText::Create(LocalizationManager::Instance()->Translate(tid)));
}

// ---- the rewarded video for coins ----

bool WordLinkPuzzleDialog::RewardedVideoReady() {
  AdManager* ads = AdManager::InstanceIfExists();
  return ads && ads->RewardedAdAvaliable();
}

int WordLinkPuzzleDialog::LevelRvCoin() {
  auto row = TableManager::Instance().GetGameConfigByID(1);
  return row ? row->LevelRvCoin() : 0;
}

void WordLinkPuzzleDialog::InitRewardedAdCountText() {
  BaseWordLinkPuzzleView* v = WordLinkView();
  if (!v || !v->rewardedAdCountText) return;
  // Shows the same amount that WatchRewardedAdForCoins hands out, since both read LevelRvCoin.
  v->rewardedAdCountText->SetText(
      LocalizationManager::Instance()->TranslateFormat("TID_CODE_PLUS_NUM", {LevelRvCoin()}));
}

void WordLinkPuzzleDialog::WatchRewardedAdForCoins() {
  EventManager::GlobalSend(BIEvents::LogTapRvCoinGameBtn::Create());
  PlayWordLinkSound("click");
  if (!RewardedVideoReady()) return;
  // Keeps a second tap from asking for another video. The timer below gives touch back by itself,
  // whether or not the video is watched to its end.
  SetTouchEnabled(false);
  engine::Ref<WordLinkPuzzleDialog> self(this);
  Delay(VIDEO_TOUCH_LOCK, [self] {
    if (WordLinkPuzzleDialog* d = self.Get()) d->SetTouchEnabled(true);
  });
  // Read before the video starts, so the reward is the amount in force at the tap.
  const int coinNum = LevelRvCoin();
  AdManager::Instance()->ShowRewardedAd([self, coinNum] { RewardWatchedCoinVideo(self, coinNum); });
}

// ---- automated play and the hint reminder ----

void WordLinkPuzzleDialog::DoAIStep(const std::string&) {
  if (!IsPlayState()) return;
  // The coins are there so that automated play can afford the hint pressed next.
  if (GameRuntime* runtime = GameRuntime::InstanceIfExists()) runtime->GetUserData().AddCoin(300, "debug");
  OnHint3ButtonClick();
}

void WordLinkPuzzleDialog::OpenHintRemindCheck() {
  // Stops a check that is already running, so two loops never add to the same idle time.
  CloseHintRemindCheck();
  hintCheckCoroutine = StartCoroutine(DoAutoCheckHintRemind());
}

void WordLinkPuzzleDialog::CloseHintRemindCheck() {
  if (hintCheckCoroutine.IsRunning()) hintCheckCoroutine.Cancel();
  hintCheckCoroutine = engine::TaskHandle();
  ResetHintRemind();
}

void WordLinkPuzzleDialog::ResetHintRemind() {
  isPlayHintRemind = false;
  lastRightTimeToNow = 0.0f;
  hintRemindIndex = 0;
}

// Measures idle time in one-second steps, then plays a reminder every 5 seconds until
// ResetHintRemind clears the flag. A reset during that wait is noticed only when the wait ends, so
// counting can start up to 5 seconds late.
engine::Task WordLinkPuzzleDialog::DoAutoCheckHintRemind() {
  while (true) {
    if (isPlayHintRemind) {
      PlayNextHintRemind();
      co_await engine::WaitForSeconds(5.0);
    } else {
      lastRightTimeToNow += 1.0f;
      co_await engine::WaitForSeconds(1.0);
      // The counter goes up before each wait, and 30 does not pass the test: the reminders begin
      // after the 31st second without a reset.
      if (lastRightTimeToNow > 30.0f) isPlayHintRemind = true;
    }
  }
}

// ---- letter flyers ----

BaseLetterFlyView* WordLinkPuzzleDialog::StartLetterFly(char16_t letter) {
  BaseWordLinkPuzzleView* v = WordLinkView();
  BaseLetterFlyView* view = v ? CreateLetterFly(v->flyRoot.Get()) : nullptr;
  if (!view) return nullptr;
  view->SetLetter(letter);
  // Kept in the list so that ClearFlyLetters can take back the letters still in the air.
  letterFlyViews.emplace_back(view);
  return view;
}

// Wraps a flight's completion: the letter goes back first, then the caller's step runs. If the
// dialog is gone when the letter lands, neither happens.
std::function<void()> WordLinkPuzzleDialog::LetterFlyLanded(BaseLetterFlyView* view,
                                                            std::function<void()> onCompleted) {
  engine::Ref<WordLinkPuzzleDialog> self(this);
  engine::Ref<BaseLetterFlyView> flyer(view);
  return [self, flyer, done = std::move(onCompleted)] {
    WordLinkPuzzleDialog* d = self.Get();
    if (!d) return;
    d->RecycleLetterFly(flyer.Get());
    if (done) done();
  };
}

void WordLinkPuzzleDialog::FlyLetter(char16_t letter, float fromScale, float toScale, engine::Vector3 from,
                                     engine::Vector3 to, float duration, float delay,
                                     std::function<void()> onCompleted) {
  BaseLetterFlyView* view = StartLetterFly(letter);
  if (!view) {
    engine::Log::Warning(TAG, "no flying letter to show; the letter lands at once");
    // The caller's next step hangs on this call, so a missing view must not swallow it. It runs at
    // once, without the delay or the flight time.
    if (onCompleted) onCompleted();
    return;
  }
  view->FlyTo(fromScale, toScale, from, to, duration, delay, LetterFlyLanded(view, std::move(onCompleted)));
}

void WordLinkPuzzleDialog::FlyAndScaleLetter(char16_t letter, float fromScale, float toScale, engine::Vector3 from,
                                             engine::Vector3 to, float duration, float delay,
                                             std::function<void()> onCompleted) {
  BaseLetterFlyView* view = StartLetterFly(letter);
  if (!view) {
    if (onCompleted) onCompleted();
    return;
  }
  view->FlyAndScaleTo(fromScale, toScale, from, to, duration, delay, LetterFlyLanded(view, std::move(onCompleted)));
}

void WordLinkPuzzleDialog::RecycleLetterFly(BaseLetterFlyView* view) {
  if (!view) return;
  view->Recycle();
  // Removes this view's entry and also the refs whose views no longer exist, so the list does not
  // grow with dead ones.
  std::erase_if(letterFlyViews, [view](const engine::Ref<BaseLetterFlyView>& r) { return r.Get() == view || !r; });
}

void WordLinkPuzzleDialog::ClearFlyLetters() {
  for (const auto& ref : letterFlyViews)
    if (BaseLetterFlyView* view = ref.Get()) view->Recycle();
  letterFlyViews.clear();
}
