// The three hints of the Connect screen: a letter flown in from the button, a chosen slot, and five
// stars from a marker over the rows.
#include <string>

#include "core/event_manager.h"
#include "core/scene_events.h"
#include "data/tables/table_manager.h"
#include "modes/wordlink/base_connect_puzzle_dialog.h"

namespace {

// Completion step of each hint, in seconds after the press (Hint2: the tap); the completion delay
// adds COMPLETE_DELAY to it.
constexpr double HINT1_STEP = 1.2;
// With COMPLETE_DELAY at 1, a Hint2 outcome is booked for 3.0 s while its solved letters play at
// 2.0 s.
constexpr double HINT2_STEP = 2.0;
constexpr double HINT3_STEP = 1.8;
// Seconds a Hint1 marker flies. With HINT1_STEP at 1.2 it has landed 0.7 s before the solved
// letters play.
constexpr float MARKER_FLIGHT = 0.5f;
// Where the Hint3 marker stands, in the fly layer's own space.
constexpr engine::Vector3 HINT3_POINT{0, -215, -300};

}  // namespace

// Gathers the booster type, coin price, name and log reason of a hint. Prices come from config row
// 1, and a missing row gives 0. Any number other than 1 or 2 is taken as the third hint, as in
// CanUseHint and HintBooster.
BaseConnectPuzzleDialog::HintRule BaseConnectPuzzleDialog::RuleOf(int hint) const {
  auto row = TableManager::Instance().GetGameConfigByID(1);
  using Reason = BIEvents::LogCoinCost::Reason;
  switch (hint) {
    case 1:
      return {BoosterType::ConnectHint1, row ? row->ConnectHint1Cost() : 0, "connect_hint1", Reason::CONNECT_HINT1};
    case 2:
      return {BoosterType::ConnectHint2, row ? row->ConnectHint2Cost() : 0, "connect_hint2", Reason::CONNECT_HINT2};
    default:
      return {BoosterType::ConnectHint3, row ? row->ConnectHint3Cost() : 0, "connect_hint3", Reason::CONNECT_HINT3};
  }
}

bool BaseConnectPuzzleDialog::CanUseHint(int hint) const {
  ConnectPuzzleModel* m = Model();
  // The leading :: picks the global HintType, whatever name of the same spelling the class scope
  // may hold.
  return m && m->CanUseHint(hint == 1 ? ::HintType::Hint1 : hint == 2 ? ::HintType::Hint2 : ::HintType::Hint3);
}

std::vector<ConnectPuzzleModel::LetterModelPtr> BaseConnectPuzzleDialog::LettersCanHint() const {
  ConnectPuzzleModel* m = Model();
  return m ? m->GetLetterModelsCanHint() : std::vector<ConnectPuzzleModel::LetterModelPtr>{};
}

void BaseConnectPuzzleDialog::SendTooPoor() { EventManager::GlobalSend(SceneEvents::OpenShopDialog::Create()); }

// The booster display sits on the same object as the hint's button, so it is found through the
// button. The result is null when the view, the button or the component is absent.
BoosterView* BaseConnectPuzzleDialog::HintBooster(int hint) const {
  BaseConnectPuzzleView* v = PuzzleView();
  if (!v) return nullptr;
  engine::Button* button = hint == 1 ? v->hint1Button.Get() : hint == 2 ? v->hint2Button.Get() : v->hint3Button.Get();
  return button ? button->gameObject()->GetComponent<BoosterView>() : nullptr;
}

void BaseConnectPuzzleDialog::ClearModeHintViews() {
  ClearHintList(hint1Views);
  ClearHintList(hint2Views);
  ClearHintList(hint3Views);
}

// Shows what a hint solved, `at` seconds from now. The model has already changed when this is
// called, so the step is there for display. A hint that completed no answer schedules nothing.
void BaseConnectPuzzleDialog::ScheduleHintCompletion(const HintOutcome& o, double at) {
  if (o.solvedLetters.empty()) return;
  engine::Ref<BaseConnectPuzzleDialog> self(this);
  // The outcome is copied into the callback because the caller's local is gone when it runs. The
  // dialog is held by Ref and tested again, as it may have been closed during the delay.
  Delay(at, [self, o] {
    BaseConnectPuzzleDialog* d = self.Get();
    if (!d) return;
    d->PlayAnswerSolved(o.solvedLetters, true);
    d->UpdateDictionaryButtonState(true);
    if (o.isLastAnswer && o.lastAnswer) d->HighLightLastAnswer(*o.lastAnswer);
    // encIndex is read when the step runs, not at the press, so a change made during the delay
    // counts.
    d->ShowEncourage(d->encIndex);
    if (o.comboPoints > 0) d->PlayRewardComboPointsAnim(o.comboPoints, o.totalComboPoints);
    if (o.complete) d->PlayWordLinkSound("e_level_clear");
  });
}

// The model picks the letters; the 0, 0 passed to it stands for no choice by the player. One
// marker per letter then flies from the button, and the slot shows its letter when the marker
// lands.
void BaseConnectPuzzleDialog::OnHint1ButtonClick() {
  if (!BeginHintPress(1, "click")) return;
  ConnectPuzzleModel* m = Model();
  BaseConnectPuzzleView* v = PuzzleView();
  // PayHint stands last in the test, so nothing is charged when the model or the view is missing.
  if (!m || !v || !PayHint(1)) return;
  const ConnectPuzzleModel::HintResult result = m->UseHint(::HintType::Hint1, 0, 0);
  if (!result.success || !result.hintLetters) return;
  const HintOutcome outcome = BookHintOutcome<HintOutcome>(this, HINT1_STEP + COMPLETE_DELAY, *result.hintLetters);
  ScheduleHintCompletion(outcome, HINT1_STEP);
  const engine::Vector3 from = v->hint1Button ? v->hint1Button->transform()->position() : engine::Vector3{};
  engine::Ref<BaseConnectPuzzleDialog> self(this);
  bool first = true;
  for (const ConnectPuzzleModel::LetterModelPtr& letter : *result.hintLetters) {
    ConnectLetterTargetView* slot = CellOf(letter);
    ConnectHint1View* marker = slot ? ConnectHint1View::Create(v->flyRoot.Get(), from) : nullptr;
    // Without a marker the slot shows its letter at once, so the board still agrees with the
    // model. A letter with no slot is passed over.
    if (!marker) {
      if (slot) slot->BeHinted(true);
      continue;
    }
    marker->Reset();
    engine::Ref<ConnectHint1View> flyer(marker);
    engine::Ref<ConnectLetterTargetView> target(slot);
    marker->FlyTo(0.0f, targetLetterScale, from, slot->transform()->position(), MARKER_FLIGHT, 0.0f,
                  [self, flyer, target, letter, first] {
                    BaseConnectPuzzleDialog* d = self.Get();
                    ConnectHint1View* f = flyer.Get();
                    if (!d || !f) return;
                    // Started before the slot is tested, so the marker plays out and is recycled
                    // even if its slot has gone during the flight.
                    f->PlayAnim([self, flyer] {
                      if (BaseConnectPuzzleDialog* dialog = self.Get())
                        dialog->RecycleHintView(dialog->hint1Views, flyer.Get());
                    });
                    ConnectLetterTargetView* view = target.Get();
                    if (!view) return;
                    view->BeHinted(true);
                    // All markers fly for the same time, so one landing sound is enough; the first
                    // letter that got a marker plays it.
                    if (first) d->PlayWordLinkSound("e_hint_letter");
                    d->ShowLetterCoin(letter, view, true, 0.0f);
                  });
    hint1Views.emplace_back(marker);
    first = false;
  }
  PlayWordLinkSound("e_game_hint_fly");
}

// This press checks that the hint could be paid but charges nothing. Payment waits for DoHint2, so
// a choice that is never made costs nothing.
void BaseConnectPuzzleDialog::OnHint2ButtonClick() {
  if (!BeginHintPress(2, "hint_arrow_tap") || !PuzzleView() || !CanPayHint(2)) return;
  state = State::WaitSelectTarget;
  ShowHint2Targets(this, true);
}

void BaseConnectPuzzleDialog::DoHint2(ConnectLetterTargetView* slot) {
  // The choice is ended before any early return: targets off, state back to Play. A call with a
  // null slot therefore cancels the hint instead of leaving the screen waiting.
  ShowHint2Targets(this, false);
  state = State::Play;
  ConnectPuzzleModel* m = Model();
  BaseConnectPuzzleView* v = PuzzleView();
  if (!slot || !m || !v || !slot->GetLetterModel()) return;
  if (!PayHint(2)) return;
  const ConnectPuzzleModel::LetterModelPtr tapped = slot->GetLetterModel();
  if (tapped->IsHinted() || tapped->GetState() == ConnectPuzzleModel::LetterModel::State::Filled) return;
  const ConnectPuzzleModel::HintResult result =
      m->UseHint(::HintType::Hint2, tapped->AnswerIndex(), tapped->LetterIndex());
  if (!result.success || !result.hintLetters) {
    ShowPrompt("TID_CODE_ITEM_IN_USE");
    return;
  }
  PlayWordLinkSound("e_hint_letter");
  const HintOutcome outcome = BookHintOutcome<HintOutcome>(this, HINT2_STEP + COMPLETE_DELAY, *result.hintLetters);
  ScheduleHintCompletion(outcome, HINT2_STEP);
  engine::Ref<BaseConnectPuzzleDialog> self(this);
  for (const ConnectPuzzleModel::LetterModelPtr& letter : *result.hintLetters) {
    ConnectLetterTargetView* view = CellOf(letter);
    if (!view) continue;
    // Unlike Hint1, the slot shows its letter right away and the marker plays over it, so a
    // missing marker loses the effect and not the letter.
    view->BeHinted(false);
    ShowLetterCoin(letter, view, true, 0.0f);
    ConnectHint2View* marker =
        ConnectHint2View::Create(v->flyRoot.Get(), view->transform()->position(), targetLetterScale);
    if (!marker) continue;
    hint2Views.emplace_back(marker);
    engine::Ref<ConnectHint2View> ref(marker);
    marker->PlayAnim([self, ref] {
      if (BaseConnectPuzzleDialog* d = self.Get()) d->RecycleHintView(d->hint2Views, ref.Get());
    });
  }
}

void BaseConnectPuzzleDialog::OnHint3ButtonClick() {
  if (!BeginHintPress(3, "click")) return;
  ConnectPuzzleModel* m = Model();
  BaseConnectPuzzleView* v = PuzzleView();
  // The marker's place is worked out from flyRoot, so the root is tested before PayHint and a hint
  // that could not be drawn is not charged.
  if (!m || !v || !v->flyRoot || !PayHint(3)) return;
  const ConnectPuzzleModel::HintResult result = m->UseHint(::HintType::Hint3, 0, 0);
  if (!result.success || !result.hintLetters) return;
  const HintOutcome outcome = BookHintOutcome<HintOutcome>(this, HINT3_STEP + COMPLETE_DELAY, *result.hintLetters);
  ScheduleHintCompletion(outcome, HINT3_STEP);
  // TransformPoint turns HINT3_POINT from the fly layer's space into the world position given to
  // Create. The list is passed as a pointer to member, which lets the shared code reach it on this
  // dialog.
  CastHint3Stars(&BaseConnectPuzzleDialog::hint3Views,
                 ConnectHint3View::Create(v->flyRoot.Get(), v->flyRoot->TransformPoint(HINT3_POINT)),
                 *result.hintLetters);
}
