// Hints, boosters and side buttons of the Stack puzzle screen.
//
// A hint is paid only once it has acted: the screen first checks that it can act and that the
// player can pay (a booster held, or enough coins; else the shop opens), then runs it, then charges.
// So a hint that turns out to do nothing costs nothing.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/bi_events.h"
#include "core/event_manager.h"
#include "core/game_event_component.h"
#include "core/property_events.h"
#include "core/scene_events.h"
#include "core/ui_events.h"
#include "core/ui_manager.h"
#include "core/user_data_events.h"
#include "data/localization_manager.h"
#include "data/project_config.h"
#include "data/puzzle_manager.h"
#include "data/tables/table_manager.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "runtime/game_runtime.h"
#include "runtime/grant_ledger.h"
#include "runtime/hint_payment.h"
#include "screens/stack/booster_view.h"
#include "screens/base/puzzle_screen_links.h"
#include "screens/stack/stack_hint_views.h"
#include "screens/stack/stack_letter_select_view.h"
#include "screens/stack/stack_letter_target_view.h"
#include "screens/stack/stack_puzzle_dialog.h"
#include "ui/ads_waiting_button_view.h"

namespace {

// Turns button taps into model hints, payments and letter flights. InitButtons connects the
// buttons and the booster events; a hint tap then passes its guards and CheckPayable, lets the
// model act through UseHint or DoShuffle, and is charged by ConsumeBoostersOrCoin. Flyers in
// flight are kept in hint1Views and hint2Views, and while either list holds one, IsBoosterFlying
// blocks the shuffle. A Hint1 that completes its line continues into SpellHint1Line, which hands
// over to SpellAnswer. CanSaveSnapshot is true only in State::Play, so the order of saves and
// state changes matters.
struct HintRule {
  BoosterType booster;
  const char* reason;
  // Sent with the coin cost event when coins paid for the hint; a hint paid with a booster logs
  // nothing here. The reason string above goes to HintPayment::Pay instead.
  BIEvents::LogCoinCost::Reason analytics;
};

HintRule RuleOf(HintType hint) {
  switch (hint) {
    case HintType::Hint1: return {BoosterType::StackHint1, "stack_hint1", BIEvents::LogCoinCost::Reason::STACK_HINT1};
    case HintType::Hint2: return {BoosterType::StackHint2, "stack_hint2", BIEvents::LogCoinCost::Reason::STACK_HINT2};
    case HintType::Hint3: return {BoosterType::StackHint3, "stack_hint3", BIEvents::LogCoinCost::Reason::STACK_HINT3};
  }
  // Reached by a value outside the three cases, which is then treated as Hint1.
  return {BoosterType::StackHint1, "stack_hint1", BIEvents::LogCoinCost::Reason::STACK_HINT1};
}

// Null when no GameRuntime exists, so callers check before use: counts then read as 0 and payment
// is refused.
UserData* PlayerData() {
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  return runtime ? &runtime->GetUserData() : nullptr;
}

}  // namespace

// Prices come from the game config row with ID 1. Without that row, or for an unknown hint, the
// price is 0.
int BaseStackPuzzleDialog::HintCost(HintType hint) const {
  auto row = TableManager::Instance().GetGameConfigByID(1);
  if (!row) return 0;
  switch (hint) {
    case HintType::Hint1: return row->StackHint1Cost();
    case HintType::Hint2: return row->StackHint2Cost();
    case HintType::Hint3: return row->StackHint3Cost();
  }
  return 0;
}

// ---- wiring -------------------------------------------------------------------------------------

void BaseStackPuzzleDialog::InitButtons() {
  BasePuzzleDialog::InitButtons();
  EventRegistrar events = GetEventComp();
  // The event carries a count to show. A negative count, such as the -1 passed on the next line
  // for the first draw, makes the view read the count from the user data instead.
  events->Listen<UIEvents::UpdateHint1UI>([this](const UIEvents::UpdateHint1UI& e) { UpdateHint1View(e.count); });
  UpdateHint1View(-1);
  events->Listen<UIEvents::UpdateHint2UI>([this](const UIEvents::UpdateHint2UI& e) { UpdateHint2View(e.count); });
  UpdateHint2View(-1);
  events->Listen<UIEvents::UpdateHint3UI>([this](const UIEvents::UpdateHint3UI& e) { UpdateHint3View(e.count); });
  UpdateHint3View(-1);

  BaseStackPuzzleView* v = PuzzleView();
  if (!v) return;
  // Binds a member handler to a button and skips a null one, so a view without some of the buttons
  // can still be wired. The dialog is given as the listener's owner.
  auto wire = [this](engine::Button* button, void (BaseStackPuzzleDialog::*handler)()) {
    if (button) button->onClick().AddListener(this, [this, handler] { (this->*handler)(); });
  };
  wire(v->cashButton.Get(), &BaseStackPuzzleDialog::OnCashButtonClick);
  // The button is wired in either case; the mode decides whether its object is active.
  if (v->cashButton) v->cashButton->gameObject()->SetActive(ProjectConfig::IS_RICE_MODE);
  wire(v->shuffleButton.Get(), &BaseStackPuzzleDialog::OnShuffleButtonClick);
  wire(v->hint1Button.Get(), &BaseStackPuzzleDialog::OnHint1ButtonClick);
  wire(v->hint2Button.Get(), &BaseStackPuzzleDialog::OnHint2ButtonClick);
  wire(v->extraWordButton.Get(), &BaseStackPuzzleDialog::OnExtraButtonClick);
  wire(v->rewardedAdButton.Get(), &BaseStackPuzzleDialog::OnRewardedAdButtonClick);
  // The label shows the same LevelRvCoin value that OnRewardedAdButtonClick later grants, with 0
  // when the config row is absent.
  if (auto* text = v->rewardedAdCountText.Get()) {
    auto row = TableManager::Instance().GetGameConfigByID(1);
    text->SetText(
        LocalizationManager::Instance()->TranslateFormat("TID_CODE_PLUS_NUM", {row ? row->LevelRvCoin() : 0}));
  }
  wire(v->levelButton.Get(), &BaseStackPuzzleDialog::OnMapButtonClick);
  events->Listen<PropertyEvents::RewardedAdAvaliable>(
      [this](const PropertyEvents::RewardedAdAvaliable& e) { UpdateRewardedAd(e.avaliable); });
  // Sets the badge at the start, so words found before a resume are counted without waiting for a
  // new one.
  UpdateExtraWordButtonCount();
}

void BaseStackPuzzleDialog::UpdateHint1View(int count) {
  UserData* data = PlayerData();
  // A count of 0 or more is shown as given; a negative one is replaced by the number held, or 0
  // without user data.
  if (count < 0) count = data ? data->BoosterCount(BoosterType::StackHint1) : 0;
  BaseStackPuzzleView* v = PuzzleView();
  if (v && v->hint1Booster) v->hint1Booster->RefreshView(HintCost(HintType::Hint1), count);
}

void BaseStackPuzzleDialog::UpdateHint2View(int count) {
  UserData* data = PlayerData();
  if (count < 0) count = data ? data->BoosterCount(BoosterType::StackHint2) : 0;
  BaseStackPuzzleView* v = PuzzleView();
  if (v && v->hint2Booster) v->hint2Booster->RefreshView(HintCost(HintType::Hint2), count);
}

// Hint3 is the shuffle, so its price and count go to shuffleBooster.
void BaseStackPuzzleDialog::UpdateHint3View(int count) {
  UserData* data = PlayerData();
  if (count < 0) count = data ? data->BoosterCount(BoosterType::StackHint3) : 0;
  BaseStackPuzzleView* v = PuzzleView();
  if (v && v->shuffleBooster) v->shuffleBooster->RefreshView(HintCost(HintType::Hint3), count);
}

// Static, so it has no view to touch: it broadcasts -1, and the listeners set up in InitButtons
// read the new count from the user data themselves.
void BaseStackPuzzleDialog::UpdateBoosterViewByType(BoosterType type) {
  switch (type) {
    case BoosterType::StackHint3: EventManager::GlobalSend(UIEvents::UpdateHint3UI::Create(-1)); break;
    case BoosterType::StackHint2: EventManager::GlobalSend(UIEvents::UpdateHint2UI::Create(-1)); break;
    case BoosterType::StackHint1: EventManager::GlobalSend(UIEvents::UpdateHint1UI::Create(-1)); break;
    default: break;
  }
}

// ---- payment ------------------------------------------------------------------------------------

bool BaseStackPuzzleDialog::CanAffordBoostersOrCoin(const std::vector<BoosterType>& types, int coin) const {
  const UserData* data = PlayerData();
  return data && HintPayment::CanPay(*data, types, coin);
}

bool BaseStackPuzzleDialog::ConsumeBoostersOrCoin(const std::vector<BoosterType>& types, int coin,
                                                  const std::string& reason, bool& costCoin) {
  // Set to false first, so the caller reads a definite value on the refused paths too.
  costCoin = false;
  UserData* data = PlayerData();
  if (!data) return false;
  // The hint has acted on the desk by now: the desk and the price are saved at once, the desk
  // first, so a kill never leaves a paid hint without its letters.
  BoosterType used = BoosterType::StackHint1;
  // Pay fills in used when a booster was spent; the value given to it above is just a start value
  // and is read only in the Booster case.
  const HintPayment::Paid paid = HintPayment::Pay(*data, types, coin, reason, used);
  // CheckPayable has normally caught this before the hint ran; the shop opens here as well if the
  // payment is refused after all.
  if (paid == HintPayment::Paid::Refused) {
    EventManager::GlobalSend(SceneEvents::OpenShopDialog::Create());
    return false;
  }
  // Only a spent booster changes a count on the hint buttons, so a coin payment needs no refresh
  // here.
  if (paid == HintPayment::Paid::Booster) UpdateBoosterViewByType(used);
  costCoin = paid == HintPayment::Paid::Coins;
  TrySaveSnapshot();
  EventManager::GlobalSend(
      UserDataEvents::ForceSaveUserData::Create(UserDataEvents::ForceSaveUserData::SaveType::Local));
  GrantLedger::Note("hint");
  return true;
}

namespace {

// Checks the player can pay for the hint; opens the shop when not.
bool CheckPayable(const BaseStackPuzzleDialog& dialog, const HintRule& rule, int cost) {
  if (dialog.CanAffordBoostersOrCoin({rule.booster}, cost)) return true;
  EventManager::GlobalSend(SceneEvents::OpenShopDialog::Create());
  return false;
}

}  // namespace

// ---- the three hints ------------------------------------------------------------------------------

void BaseStackPuzzleDialog::OnHint1ButtonClick() {
  // A count above 0 means the player is dragging a line, and a hint must not change blocks under
  // it. Hint2 and the shuffle have the same guard.
  if (!IsOperable() || selectedAnswerPosition.count > 0) return;
  PlaySound("e_crush_btn_click");
  StackPuzzleModel* m = Model();
  StackPuzzleData* data = PuzzleData();
  if (!m || !data) return;
  if (!m->CanUseHint(HintType::Hint1)) {
    ShowPrompt("TID_CODE_ITEM_IN_USE");
    return;
  }
  const HintRule rule = RuleOf(HintType::Hint1);
  const int cost = HintCost(HintType::Hint1);
  if (!CheckPayable(*this, rule, cost)) return;
  StackPuzzleModel::HintResult result = m->UseHint(HintType::Hint1);
  // Done before the success check, because the model may have ended an earlier hint line even when
  // no new letter comes back; those blocks would otherwise keep the hint look.
  if (result.endedHintBlocks) ReleaseHintedBlocks(*result.endedHintBlocks);
  if (!result.success || result.hintLetters.empty()) return;
  bool costCoin = false;
  // The cost is logged for coins alone: costCoin stays false when a booster paid.
  if (ConsumeBoostersOrCoin({rule.booster}, cost, rule.reason, costCoin) && costCoin) {
    EventManager::GlobalSend(BIEvents::LogCoinCost::Create(cost, rule.analytics));
  }
  PlaySound("e_crush_hint1");

  // Both are copied into the landing callback, so the line and its blocks are fixed now and not
  // looked up again when the flight ends.
  AnswerPosition line;
  std::vector<LetterBlockPtr> shown;
  const bool solved = result.solved;
  if (solved) {
    // Set after the payment, since the snapshot taken there needs State::Play. From here the
    // screen waits until the landing spells or ends the line. A hint that does not complete its
    // line leaves the state alone, so play goes on during the flight.
    state = State::WaitAnim;
    shown = data->GetDeskData().GetHintedBlocks();
    line = data->GetDeskData().GetHintSelectSolvedAnswerPosition(true);
  }

  BaseStackPuzzleView* v = PuzzleView();
  const LetterBlockPtr block = result.hintLetters.front();
  StackLetterSelectView* target = GetLetterBlockView(block.get());
  // Null without a fly layer. The flyer starts at the centre of the hint button.
  StackHint1View* flyer =
      v && v->flyRoot ? StackHint1View::Create(v->flyRoot.Get(), WorldPositionOf(v->hint1Button.Get())) : nullptr;
  // The callbacks hold Refs and test them, since the screen or the block's view may be gone by the
  // time the flight ends.
  engine::Ref<BaseStackPuzzleDialog> self(this);
  engine::Ref<StackLetterSelectView> targetRef(target);
  // Everything the arrival must do, kept in one place so that it runs the same with or without a
  // flyer.
  auto land = [self, targetRef, solved, line, shown] {
    if (!self) return;
    if (StackLetterSelectView* t = targetRef.Get()) t->BeHinted();
    self->PlaySound("e_hint_letter");
    if (solved) self->SpellHint1Line(line, shown);
  };
  // Without a flyer the letter is shown at once, so a paid hint still takes effect and a solved
  // line still leaves WaitAnim.
  if (!flyer) {
    land();
  } else {
    // Reset comes before the flight is started, as the flyer is recycled after use and may have
    // been used before.
    flyer->Reset();
    hint1Views.push_back(flyer);
    engine::Ref<StackHint1View> flyerRef(flyer);
    flyer->FlyTo(0.0f, blockScale, flyer->transform()->position(), WorldPositionOf(target), HINT_FLY_TIME, 0.0f,
                 [self, flyerRef, land] {
                   if (!self) return;
                   StackHint1View* f = flyerRef.Get();
                   // The flyer leaves the list as it lands: the crush that may follow runs with no flyer in flight.
                   auto& list = self->hint1Views;
                   list.erase(std::remove(list.begin(), list.end(), flyerRef), list.end());
                   land();
                   if (f) {
                     // The landing work is already done; this animation just ends the flyer.
                     // RecycleHint1View tries to remove it from the list again, which finds
                     // nothing and does no harm.
                     f->PlayAnim([self, flyerRef] {
                       if (self && flyerRef) self->RecycleHint1View(flyerRef.Get());
                     });
                   }
                 });
  }
  PlaySound("e_game_hint_fly");
}

// Does nothing unless the screen is in Play and the hinted line is complete, so it can be called
// for a resumed level that has no such line.
void BaseStackPuzzleDialog::SpellResumedHint1Line() {
  StackPuzzleData* data = PuzzleData();
  if (state != State::Play || !data || !data->GetDeskData().GetHintData().IsSolved()) return;
  // The Hint1 that completed this line was paid and saved before its flight, and the run ended in
  // that flight. The snapshot is written back first (reading it dropped it), so a second kill keeps
  // the paid line until the spelled answer replaces it.
  TrySaveSnapshot();
  StackPuzzleDeskData& desk = data->GetDeskData();
  const std::vector<LetterBlockPtr> shown = desk.GetHintedBlocks();
  // Must follow the save above, because CanSaveSnapshot refuses in WaitAnim. SpellHint1Line later
  // leads the state out of it again.
  state = State::WaitAnim;
  SpellHint1Line(desk.GetHintSelectSolvedAnswerPosition(true), shown);
}

void BaseStackPuzzleDialog::SpellHint1Line(const AnswerPosition& line, const std::vector<LetterBlockPtr>& shown) {
  StackPuzzleData* data = PuzzleData();
  std::string word;
  // Read again at the end: the word is whatever the line reads now.
  if (data && data->GetDeskData().ReadLeftAnswer(line, word) >= 0) {
    SpellAnswer(word, line);
    return;
  }
  engine::Log::Warning("StackPuzzle", "the Hint1 line reads no answer left: it is ended");
  ReleaseHintedBlocks(shown);
  RefreshAnswerViewsOutline();
  // Back to Play before the save below, which would be refused in WaitAnim. Without this step the
  // screen would also stay locked, as no crush follows to end the wait.
  if (state == State::WaitAnim) state = State::Play;
  // The ended line replaces the one saved before the flight.
  TrySaveSnapshot();
}

// Changes the views alone; the model has already ended the line. Blocks that have no view are
// skipped.
void BaseStackPuzzleDialog::ReleaseHintedBlocks(const std::vector<LetterBlockPtr>& blocks) {
  for (const auto& block : blocks) {
    if (StackLetterSelectView* view = GetLetterBlockView(block.get())) {
      view->CancelHint();
      view->BeReleased();
    }
  }
}

// Shows letters in the answer rows, not on the desk, so there is no line to spell at the end and
// the state stays in Play while the flyers are under way.
void BaseStackPuzzleDialog::OnHint2ButtonClick() {
  if (!IsOperable() || selectedAnswerPosition.count > 0) return;
  PlaySound("e_crush_btn_click");
  StackPuzzleModel* m = Model();
  if (!m) return;
  if (!m->CanUseHint(HintType::Hint2)) {
    ShowPrompt("TID_CODE_ITEM_IN_USE");
    return;
  }
  const HintRule rule = RuleOf(HintType::Hint2);
  const int cost = HintCost(HintType::Hint2);
  if (!CheckPayable(*this, rule, cost)) return;
  StackPuzzleModel::HintResult result = m->UseHint(HintType::Hint2);
  // No payment has been taken at this point, so leaving here is free for the player.
  if (!result.success || result.hintLetters.empty()) return;
  bool costCoin = false;
  if (ConsumeBoostersOrCoin({rule.booster}, cost, rule.reason, costCoin) && costCoin) {
    EventManager::GlobalSend(BIEvents::LogCoinCost::Create(cost, rule.analytics));
  }

  BaseStackPuzzleView* v = PuzzleView();
  engine::Ref<BaseStackPuzzleDialog> self(this);
  const int count = static_cast<int>(result.hintLetters.size());
  // One flyer for each letter returned, all with the same flight time, so they travel together.
  for (int i = 0; i < count; ++i) {
    // The map is keyed by block pointer, so the letter must be the very block the answer cell was
    // built for. If none is found the cell is null, and the landing skips it.
    auto it = blockToTargetLetterViewMap.find(result.hintLetters[i].get());
    StackLetterTargetView* cell = it == blockToTargetLetterViewMap.end() ? nullptr : it->second.Get();
    engine::Ref<StackLetterTargetView> cellRef(cell);
    // Shared work is done once for the group. With three letters, i = 0 plays the sound and i = 2
    // refreshes the outlines; a single letter is both first and last.
    const bool first = i == 0;
    const bool last = i + 1 == count;
    auto land = [self, cellRef, first, last] {
      if (!self) return;
      if (StackLetterTargetView* c = cellRef.Get()) c->BeHinted();
      if (first) self->PlaySound("e_hint_letter");
      if (last) self->RefreshAnswerViewsOutline();
    };
    StackHint2View* flyer =
        v && v->flyRoot ? StackHint2View::Create(v->flyRoot.Get(), WorldPositionOf(v->hint2Button.Get())) : nullptr;
    if (!flyer) {
      // No flyer could be made, so this letter is shown at once and the loop goes on with the
      // others.
      land();
      continue;
    }
    flyer->Reset();
    hint2Views.push_back(flyer);
    engine::Ref<StackHint2View> flyerRef(flyer);
    // The end scale is a quarter of targetScale, so 0.25 when targetScale is 1. WorldPositionOf
    // gives the origin for a null cell.
    flyer->FlyTo(0.0f, targetScale * 0.25f, flyer->transform()->position(), WorldPositionOf(cell), HINT_FLY_TIME, 0.0f,
                 [self, flyerRef, land] {
                   if (!self) return;
                   auto& list = self->hint2Views;
                   // Removed on landing, not after the closing animation, so IsBoosterFlying turns
                   // false as soon as the last letter has arrived.
                   list.erase(std::remove(list.begin(), list.end(), flyerRef), list.end());
                   land();
                   if (StackHint2View* f = flyerRef.Get()) {
                     f->PlayAnim([self, flyerRef] {
                       if (self && flyerRef) self->RecycleHint2View(flyerRef.Get());
                     });
                   }
                 });
  }
  PlaySound("e_game_hint_fly");
}

void BaseStackPuzzleDialog::OnShuffleButtonClick() {
  PlaySound("e_crush_btn_click");
  // Stricter than the letter hints: a shuffle moves the blocks, and a flyer on its way to a
  // block's old position would land in the wrong place.
  if (!IsOperable() || selectedAnswerPosition.count > 0 || IsBoosterFlying() || !Model()) return;
  const HintRule rule = RuleOf(HintType::Hint3);
  const int cost = HintCost(HintType::Hint3);
  if (!CheckPayable(*this, rule, cost)) return;
  // False means nothing moved, and the tap ends without a charge.
  if (!DoShuffle()) return;
  bool costCoin = false;
  if (ConsumeBoostersOrCoin({rule.booster}, cost, rule.reason, costCoin) && costCoin) {
    EventManager::GlobalSend(BIEvents::LogCoinCost::Create(cost, rule.analytics));
  }
}

// The model re-lays the desk at once; the views then slide to the new cells. The return value
// tells the caller whether there is anything to pay for.
bool BaseStackPuzzleDialog::DoShuffle() {
  StackPuzzleModel* m = Model();
  if (!m) return false;
  PlaySound("e_crush_shuffle");
  StackPuzzleModel::ShuffleResult result = m->Shuffle();
  // Before the empty check, so blocks freed from a hint line lose their look even if no block
  // moves.
  if (result.resumedHintBlocks) ReleaseHintedBlocks(*result.resumedHintBlocks);
  if (result.shuffleAdjustPositionsData.empty()) return false;
  float t = 0;
  for (const auto& move : result.shuffleAdjustPositionsData) {
    if (StackLetterSelectView* view = GetLetterBlockView(move.block.get())) {
      // Keeps the longest of the move times: with moves of 0.3 and 0.5 seconds, t ends at 0.5, and
      // the screen waits for the slowest block.
      t = std::max(t, view->MoveToByGravity(CalcBlockPosition(move.toX, move.toY)));
    }
  }
  if (t > 0) WaitAnimFor(t);
  return true;
}

// The list holds Refs, so the view is wrapped in one to be compared. Removing a view that has
// already left the list is harmless.
void BaseStackPuzzleDialog::RecycleHint1View(StackHint1View* view) {
  if (!view) return;
  engine::Ref<StackHint1View> ref(view);
  hint1Views.erase(std::remove(hint1Views.begin(), hint1Views.end(), ref), hint1Views.end());
  view->Recycle();
}

void BaseStackPuzzleDialog::RecycleHint2View(StackHint2View* view) {
  if (!view) return;
  engine::Ref<StackHint2View> ref(view);
  hint2Views.erase(std::remove(hint2Views.begin(), hint2Views.end(), ref), hint2Views.end());
  view->Recycle();
}

void BaseStackPuzzleDialog::ClearHint1Views() {
  for (auto& ref : hint1Views) {
    // Recycles the view directly. RecycleHint1View would erase from the list this loop is walking
    // through.
    if (StackHint1View* view = ref.Get()) view->Recycle();
  }
  hint1Views.clear();
}

void BaseStackPuzzleDialog::ClearHint2Views() {
  for (auto& ref : hint2Views) {
    // Calls the view's own Recycle for the same reason as in ClearHint1Views, and empties the list
    // afterwards in one go.
    if (StackHint2View* view = ref.Get()) view->Recycle();
  }
  hint2Views.clear();
}

// ---- side buttons -------------------------------------------------------------------------------

void BaseStackPuzzleDialog::OnExtraButtonClick() {
  PlaySound("e_crush_btn_click");
  EventManager::GlobalSend(BIEvents::LogTapBtn::Create(BIEvents::LogTapBtn::Reason::EXTRA_BTN));
  if (StackPuzzleData* data = PuzzleData())
    EventManager::GlobalSend(SceneEvents::OpenExtraWordDialog::Create(data->ExtraFound()));
}

void BaseStackPuzzleDialog::UpdateExtraWordButtonCount() {
  BaseStackPuzzleView* v = PuzzleView();
  StackPuzzleData* data = PuzzleData();
  if (!v || !v->extraWordCountText) return;
  const int n = data ? static_cast<int>(data->ExtraFound().size()) : 0;
  // The badge is the text's parent, so its background hides along with the number; a text without
  // a parent is hidden by itself.
  engine::GameObject* badge = v->extraWordCountText->transform()->parent()
                                  ? v->extraWordCountText->transform()->parent()->gameObject()
                                  : v->extraWordCountText->gameObject();
  badge->SetActive(n > 0);
  // At 0 the text keeps its old number, which does not show because the badge is inactive.
  if (n > 0) v->extraWordCountText->SetText(std::to_string(n));
}

void BaseStackPuzzleDialog::OnRewardedAdButtonClick() {
  EventManager::GlobalSend(BIEvents::LogTapRvCoinGameBtn::Create());
  PlaySound("click");
  // Touch is off for VIDEO_TOUCH_LOCK, one second, so a quick second tap cannot ask for another
  // video. The delayed call turns it on again whatever happens below.
  SetTouchEnabled(false);
  engine::Ref<BaseStackPuzzleDialog> self(this);
  Delay(VIDEO_TOUCH_LOCK, [self] {
    if (self) self->SetTouchEnabled(true);
  });
  auto row = TableManager::Instance().GetGameConfigByID(1);
  // Read at the tap and captured by the callback, so the reward is the amount configured when the
  // video was asked for.
  const int coinNum = row ? row->LevelRvCoin() : 0;
  BaseStackPuzzleView* v = PuzzleView();
  AdsWaitingButtonView* waiting = v ? v->rewardedAdWaiting.Get() : nullptr;
  if (!waiting) return;
  // The callback does not test self: the reward call is made even if the screen has closed, and is
  // handed a Ref that may then be empty.
  waiting->CheckWaitShowAds([self, coinNum] { RewardWatchedCoinVideo(self, coinNum); });
}

void BaseStackPuzzleDialog::OnCashButtonClick() {
  PlaySound("click");
  EventManager::GlobalSend(SceneEvents::OpenCashBalanceDialog::Create());
}

void BaseStackPuzzleDialog::OnMapButtonClick() {
  if (!IsOperable()) return;
  PlaySound("click");
  // Saved while the dialog is still open and its desk can be read, so the level can be continued
  // later.
  TrySaveSnapshot();
  // Copied before PopDialog, so the event below does not read a member of a screen that has been
  // closed.
  const int lv = level;
  UIManager::Instance()->PopDialog(this);
  EventManager::GlobalSend(SceneEvents::SwitchToMapDialog::Create(PuzzleType::MainStack, lv));
  PuzzleScreenLinks::HideCombo(true, true);
}

// The command text is ignored: a step is always one Hint1, taken through the normal button handler
// with its guards and payment. The 100 coins are added first to help pay for it; a held booster is
// still spent before coins.
void BaseStackPuzzleDialog::DoAIStep(const std::string&) {
  StackPuzzleModel* m = Model();
  if (state != State::Play || !m || !m->CanUseHint(HintType::Hint1)) return;
  if (UserData* data = PlayerData()) data->AddCoin(100, "debug");
  OnHint1ButtonClick();
}
