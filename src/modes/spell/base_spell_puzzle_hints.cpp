// The Spell board's two paid hints: Hint1 blows up unneeded tiles, or once none is spare reveals the
// leftmost blank and types its letter; Hint2 reveals the blank the player taps next. Each use takes
// one booster of its kind when held, else its coin price; without either the shop opens.
//
// A hint is paid only when it will act: Hint2's tap on a slot that is fixed or already revealed is
// refused before anything is taken.
#include <algorithm>
#include <memory>
#include <utility>

#include "core/bi_events.h"
#include "core/event_manager.h"
#include "core/scene_events.h"
#include "core/ui_events.h"
#include "core/user_data_events.h"
#include "data/tables/table_manager.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "modes/spell/base_spell_puzzle_dialog.h"
#include "modes/spell/spell_hint_views.h"
#include "modes/spell/spell_letter_views.h"
#include "runtime/game_runtime.h"
#include "runtime/grant_ledger.h"
#include "runtime/hint_payment.h"
#include "screens/stack/booster_view.h"
#include "ui/area_mask.h"

namespace {

// Null when no runtime exists; both payment functions below treat that as being unable to pay.
UserData* PlayerData() {
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  return runtime ? &runtime->GetUserData() : nullptr;
}

// Coin price of one use, read from game config row 1. Without that row the price is 0, and every
// hint type except Hint2 gets the Hint1 price.
int HintCost(HintType hint) {
  auto row = TableManager::Instance().GetGameConfigByID(1);
  if (!row) return 0;
  return hint == HintType::Hint2 ? row->SpellHint2Cost() : row->SpellHint1Cost();
}

}  // namespace

// ---- paying ------------------------------------------------------------------------------------------

bool BaseSpellPuzzleDialog::CanConsumeBoostersOrCoin(const std::vector<BoosterType>& boosterTypes, int coin) {
  // Only tests whether the player could pay and takes nothing. On failure the shop is requested
  // here, so a caller just returns.
  UserData* data = PlayerData();
  if (data && HintPayment::CanPay(*data, boosterTypes, coin)) return true;
  EventManager::GlobalSend(SceneEvents::OpenShopDialog::Create());
  return false;
}

bool BaseSpellPuzzleDialog::ConsumeBoostersOrCoin(const std::vector<BoosterType>& boosterTypes, int coin,
                                                  const std::string& reason, bool& costCoin) {
  // Cleared first, so it is true on return only when coins paid; a booster or a refusal leaves it
  // false.
  costCoin = false;
  UserData* data = PlayerData();
  BoosterType used = BoosterType::SpellHint1;
  // Without player data Pay is not called and the switch gets Refused, which breaks out to the
  // shop request below. The starting value of used is never read, because used matters only in the
  // Booster case.
  switch (data ? HintPayment::Pay(*data, boosterTypes, coin, reason, used) : HintPayment::Paid::Refused) {
    case HintPayment::Paid::Booster: UpdateBoosterViewByType(used); return true;
    case HintPayment::Paid::Coins: costCoin = true; return true;
    case HintPayment::Paid::Refused: break;
  }
  EventManager::GlobalSend(SceneEvents::OpenShopDialog::Create());
  return false;
}

void BaseSpellPuzzleDialog::SaveHintGrant() {
  // The hint has acted on the board: the board first, then its price, both written now.
  TrySaveSnapshot();
  // Sent after UseHint and the payment have both happened, so the local save covers the reduced
  // boosters or coins.
  EventManager::GlobalSend(
      UserDataEvents::ForceSaveUserData::Create(UserDataEvents::ForceSaveUserData::SaveType::Local));
  GrantLedger::Note("hint");
}

void BaseSpellPuzzleDialog::UpdateBoosterViewByType(BoosterType type) {
  if (type == BoosterType::SpellHint1) EventManager::GlobalSend(UIEvents::UpdateHint1UI::Create(-1));
  if (type == BoosterType::SpellHint2) EventManager::GlobalSend(UIEvents::UpdateHint2UI::Create(-1));
}

namespace {

// Pays one use of the hint; the coin-cost event goes out only when coins were taken.
bool PayHint(BaseSpellPuzzleDialog& board, HintType hint) {
  // One flag picks the booster, the payment reason and the logged reason, so the three cannot
  // disagree about which hint was bought.
  const bool second = hint == HintType::Hint2;
  const int cost = HintCost(hint);
  bool costCoin = false;
  if (!board.ConsumeBoostersOrCoin({second ? BoosterType::SpellHint2 : BoosterType::SpellHint1}, cost,
                                   second ? "spell_hint2" : "spell_hint1", costCoin)) {
    return false;
  }
  if (costCoin) {
    EventManager::GlobalSend(BIEvents::LogCoinCost::Create(
        cost, second ? BIEvents::LogCoinCost::Reason::SPELL_HINT2 : BIEvents::LogCoinCost::Reason::SPELL_HINT1));
  }
  return true;
}

}  // namespace

// ---- Hint1 -------------------------------------------------------------------------------------------

void BaseSpellPuzzleDialog::OnHint1ButtonClick() {
  if (state != State::Play) return;
  PlaySound("click");
  SpellPuzzleModel* m = Model();
  if (!m) return;
  // Tested before paying, so a hint that cannot act costs nothing. The order below is fixed:
  // check, pay, change the model, save, then move the views.
  if (!m->CanUseHint(HintType::Hint1, -1)) {
    ShowPrompt("TID_CODE_ITEM_IN_USE");
    return;
  }
  if (!PayHint(*this, HintType::Hint1)) return;
  const SpellHintResult result = m->UseHint(HintType::Hint1, -1);
  SaveHintGrant();
  switch (result.type) {
    case SpellHintResultType::Exclude:
      // Typed letters that are right may stay, and the slot count as the limit allows up to a
      // whole word of them.
      ClearSpelledLetters(true, static_cast<int>(targetViews.size()));
      ExcludeSelectLetters(result.exclusionLetters, true);
      break;
    case SpellHintResultType::Spell:
      // Hint1 reveals one blank per use, so only the first index is taken.
      if (!result.hintTargetBlanksIndex.empty()) RunHint1Reveal(result.hintTargetBlanksIndex.front());
      break;
    case SpellHintResultType::Invalid: ShowPrompt("TID_CODE_ITEM_IN_USE"); break;
  }
}

void BaseSpellPuzzleDialog::RunHint1Reveal(int position) {
  SpellPuzzleModel* m = Model();
  BaseSpellPuzzleView* v = PuzzleView();
  SpellLetterTargetView* slot = TargetViewAt(position);
  if (!m || !slot) return;
  ClearSpelledLetters(true, static_cast<int>(targetViews.size()));
  std::vector<SpellLetterSelectView*> selected;
  std::vector<SpellLetterTargetView*> hinted;
  // Looks for blanks marked as hinted, so it must run after UseHint. The model gets its letters
  // now, while the views wait until land runs.
  SpellHintedLetters(selected, hinted);
  // A fresh letter model, not a tile of the rack, so the slot can show its letter even when no
  // free tile carries it.
  slot->SetHintLetter(std::make_shared<SpellLetterModel>(m->GetTargetChar(position), -1));

  std::vector<engine::Ref<SpellLetterSelectView>> selectedRefs(selected.begin(), selected.end());
  std::vector<engine::Ref<SpellLetterTargetView>> hintedRefs(hinted.begin(), hinted.end());
  engine::Ref<BaseSpellPuzzleDialog> self(this);
  engine::Ref<SpellLetterTargetView> slotRef(slot);
  // The single finishing step, reached in three ways: at once without a flyer, when the flyer is
  // gone after its flight, or after its animation. It may run later, so it holds Refs and tests
  // each one before use. The waiting letters are settled first and the word is judged last,
  // because judging needs every letter settled.
  auto land = [self, slotRef, selectedRefs, hintedRefs] {
    BaseSpellPuzzleDialog* d = self.Get();
    if (!d) return;
    d->ShowHintedLetters(selectedRefs, hintedRefs);
    if (SpellLetterTargetView* s = slotRef.Get()) s->BeHinted(true);
    d->UpdateBackspaceButton();
    d->UpdateCursor();
    d->PlaySound("e_game_hint_appear");
    d->JudgeIfSettled();
  };
  SpellHint1View* flyer =
      v && v->flyRoot ? SpellHint1View::Create(v->flyRoot.Get(), WorldPositionOf(v->hint1.Get())) : nullptr;
  PlaySound("e_game_hint_fly");
  if (!flyer) {
    land();
    return;
  }
  flyer->Reset();
  // While the flyer is in this list CanBackspace is false, which also makes the Hint2 button do
  // nothing until the flyer is recycled.
  hint1Views.push_back(flyer);
  engine::Ref<SpellHint1View> flyerRef(flyer);
  flyer->FlyTo(0.0f, targetScale, flyer->transform()->position(), WorldPositionOf(slot), HINT_FLY_TIME, 0.0f,
               [self, flyerRef, land] {
                 if (!self) return;
                 SpellHint1View* f = flyerRef.Get();
                 if (!f) {
                   land();
                   return;
                 }
                 f->PlayAnim([self, flyerRef, land] {
                   if (!self) return;
                   // Returned first: the word may be judged in land, and its letters can be taken back then.
                   self->RecycleHint1View(flyerRef.Get());
                   land();
                 });
               });
}

void BaseSpellPuzzleDialog::SpellHintedLetters(std::vector<SpellLetterSelectView*>& selectedLetters,
                                               std::vector<SpellLetterTargetView*>& hintedLetters) {
  selectedLetters.clear();
  hintedLetters.clear();
  SpellPuzzleModel* m = Model();
  if (!m) return;
  // Walks from the left and stops at the first blank that is neither fixed nor hinted. With slots
  // fixed, hinted and filled, hinted and empty, plain, hinted: 0 and 1 are skipped, 2 is typed, 3
  // ends the loop, and 4 is left alone although it is hinted.
  for (int i = 0; i < static_cast<int>(targetViews.size()); ++i) {
    if (m->IsBlankFixed(i)) continue;
    if (!m->IsBlankHinted(i)) break;
    if (m->IsBlankFilled(i)) continue;
    const char16_t want = m->GetTargetChar(i);
    SpellLetterModelPtr tile;
    for (const auto& letter : m->SelectLetters()) {
      // The first unselected tile with the wanted letter wins, so with duplicates the order of
      // SelectLetters decides.
      if (letter->GetState() == SpellLetterModel::State::Unselect && letter->Char() == want) {
        tile = letter;
        break;
      }
    }
    // No free tile with the letter: the slot shows the hint letter and nothing is typed there.
    if (!tile) continue;
    // Typed at exactly this position (every blank before it holds a tile or has none to give).
    m->FillLetter(i, tile);
    // Must happen within this pass: a later blank wanting the same letter then finds the next tile
    // instead of this one.
    tile->SetState(SpellLetterModel::State::Selected);
    SpellLetterSelectView* tileView = SelectViewOf(tile.get());
    SpellLetterTargetView* slot = TargetViewAt(i);
    // The model is already filled here, so a missing view only means there is nothing to animate.
    if (tileView) {
      tileView->WaitSpell();
      selectedLetters.push_back(tileView);
    }
    if (slot) {
      slot->SetLetter(tile);
      // The slot counts as unsettled until ShowHintedLetters calls BeSpelled on it; IsAllSpelled
      // returns false meanwhile.
      slot->WaitSpell();
      hintedLetters.push_back(slot);
    }
  }
}

void BaseSpellPuzzleDialog::ShowHintedLetters(const std::vector<engine::Ref<SpellLetterSelectView>>& selectedLetters,
                                              const std::vector<engine::Ref<SpellLetterTargetView>>& hintedLetters) {
  // Second half of SpellHintedLetters, run once the hint lands. Views that have gone in the
  // meantime are skipped.
  for (const auto& ref : hintedLetters) {
    if (SpellLetterTargetView* slot = ref.Get()) slot->BeSpelled(true);
  }
  for (const auto& ref : selectedLetters) {
    if (SpellLetterSelectView* tile = ref.Get()) tile->BeSpelled();
  }
}

bool BaseSpellPuzzleDialog::IsAllSpelled() const {
  SpellPuzzleModel* m = Model();
  if (!m) return false;
  // Fixed slots count as done; any other must be filled and no longer waiting. Slots fixed,
  // filled, filled but waiting give false because of the third. With no target views the loop does
  // not run and the result is true.
  for (int i = 0; i < static_cast<int>(targetViews.size()); ++i) {
    if (m->IsBlankFixed(i)) continue;
    if (!m->IsBlankFilled(i)) return false;
    const SpellLetterTargetView* slot = TargetViewAt(i);
    if (slot && slot->IsWaitingSpell()) return false;
  }
  return true;
}

// ---- Hint2 -------------------------------------------------------------------------------------------

void BaseSpellPuzzleDialog::OnHint2ButtonClick() {
  // Also ignored while a hint view is alive, since the clearing below would pull back letters
  // still being placed.
  if (state != State::Play || !CanBackspace()) return;
  PlaySound("hint_arrow_tap");
  SpellPuzzleModel* m = Model();
  if (!m) return;
  if (!m->CanUseHint(HintType::Hint2, -1)) {
    ShowPrompt("TID_CODE_ITEM_IN_USE");
    return;
  }
  // Only checks that the price can be met; it is taken in DoHint2, once a slot has been tapped.
  if (!CanConsumeBoostersOrCoin({BoosterType::SpellHint2}, HintCost(HintType::Hint2))) return;
  ClearSpelledLetters(false, 0);
  // Both hint buttons require Play, so neither can start another hint until ResumeHint2 restores
  // it.
  state = State::WaitSelectTarget;
  BaseSpellPuzzleView* v = PuzzleView();
  AreaMask* mask = v ? v->areaMask.Get() : nullptr;
  if (mask) mask->Show();
  for (int i = 0; i < static_cast<int>(targetViews.size()); ++i) {
    SpellLetterTargetView* slot = TargetViewAt(i);
    // Only slots that can still be revealed get the effect and are raised above the mask.
    if (!slot || m->IsBlankFixed(i) || m->IsBlankHinted(i)) continue;
    slot->PlayHint2Partical();
    if (mask) mask->BringGameObjectToFront(slot->gameObject());
  }
}

void BaseSpellPuzzleDialog::ResumeHint2() {
  BaseSpellPuzzleView* v = PuzzleView();
  if (v && v->areaMask) v->areaMask->Hide();
  SpellPuzzleModel* m = Model();
  for (int i = 0; i < static_cast<int>(targetViews.size()); ++i) {
    SpellLetterTargetView* slot = TargetViewAt(i);
    // The same test as where the effects were started; the two have to stay alike, or an effect
    // could be left running.
    if (slot && m && !m->IsBlankFixed(i) && !m->IsBlankHinted(i)) slot->StopHint2Partical();
  }
  UpdateCursor();
  UpdateBackspaceButton();
  // Nothing is refunded here because choosing a slot has not cost anything yet. Play also lets
  // snapshots be saved again.
  state = State::Play;
}

void BaseSpellPuzzleDialog::DoHint2(SpellLetterTargetView* targetView) {
  SpellPuzzleModel* m = Model();
  const auto it = std::find(targetViews.begin(), targetViews.end(), engine::Ref<SpellLetterTargetView>(targetView));
  if (!m || it == targetViews.end()) return;
  // The index in targetViews is the position in the word that the model works with. A view outside
  // the list has already been turned away, before any payment.
  const int position = static_cast<int>(it - targetViews.begin());
  // Refused before paying: a fixed or already revealed slot would take the price and reveal nothing.
  if (!m->CanUseHint(HintType::Hint2, position)) {
    ShowPrompt("TID_CODE_ITEM_IN_USE");
    return;
  }
  // Payment can still be refused here despite the check at the button; the model is then untouched
  // and the shop is requested.
  if (!PayHint(*this, HintType::Hint2)) return;
  const SpellHintResult result = m->UseHint(HintType::Hint2, position);
  SaveHintGrant();
  if (result.type != SpellHintResultType::Spell) {
    ShowPrompt("TID_CODE_ITEM_IN_USE");
    return;
  }
  ClearSpelledLetters(false, 0);
  // Unlike Hint1, this only shows the letter in the slot and types no tile there.
  targetView->SetHintLetter(std::make_shared<SpellLetterModel>(m->GetTargetChar(position), -1));
  BaseSpellPuzzleView* v = PuzzleView();
  engine::Ref<BaseSpellPuzzleDialog> self(this);
  engine::Ref<SpellLetterTargetView> slotRef(targetView);
  SpellHint3View* effect =
      v && v->flyRoot ? SpellHint3View::Create(v->flyRoot.Get(), WorldPositionOf(targetView), targetScale) : nullptr;
  if (effect) {
    hint3Views.push_back(effect);
    engine::Ref<SpellHint3View> effectRef(effect);
    effect->PlayAnim([self, effectRef, slotRef] {
      BaseSpellPuzzleDialog* d = self.Get();
      if (!d) return;
      d->RecycleHint3View(effectRef.Get());
      if (SpellLetterTargetView* s = slotRef.Get()) s->BeHinted(true);
      d->PlaySound("e_game_hint_appear");
    });
  } else {
    // Without an effect view there is nothing to wait for, so the letter appears at once.
    targetView->BeHinted(true);
  }
  JudgeIfSettled();
  PlaySound("hint_arrow_hit");
}

// ---- hint view lists -----------------------------------------------------------------------------------

namespace {

template <class T>
void RecycleOne(std::vector<engine::Ref<T>>& list, T* view) {
  // Accepting null lets callbacks pass a Ref's pointer without testing it first.
  if (!view) return;
  engine::Ref<T> ref(view);
  // Removed from the list before being recycled, so the list does not hold a view that is back in
  // its pool.
  list.erase(std::remove(list.begin(), list.end(), ref), list.end());
  view->Recycle();
}

template <class T>
void RecycleAll(std::vector<engine::Ref<T>>& list) {
  std::vector<engine::Ref<T>> views;
  // Swapped out first, so the member list is already empty during the recycling and a change to it
  // cannot disturb this loop.
  views.swap(list);
  for (auto& ref : views) {
    if (T* view = ref.Get()) view->Recycle();
  }
}

}  // namespace

void BaseSpellPuzzleDialog::RecycleHint1View(SpellHint1View* view) { RecycleOne(hint1Views, view); }
void BaseSpellPuzzleDialog::RecycleHint2View(SpellHint2View* view) { RecycleOne(hint2Views, view); }
void BaseSpellPuzzleDialog::RecycleHint3View(SpellHint3View* view) { RecycleOne(hint3Views, view); }
// CanBackspace needs all three lists empty, so clearing one kind is not enough if another still
// has views.
void BaseSpellPuzzleDialog::ClearHint1Views() { RecycleAll(hint1Views); }
void BaseSpellPuzzleDialog::ClearHint2Views() { RecycleAll(hint2Views); }
void BaseSpellPuzzleDialog::ClearHint3Views() { RecycleAll(hint3Views); }
