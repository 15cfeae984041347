// The three hints of the Cross screen: a letter flown in from the button, a chosen cell, and five
// stars from a marker over the grid.
#include <string>

#include "core/event_manager.h"
#include "core/scene_events.h"
#include "data/tables/table_manager.h"
#include "modes/wordlink/base_cross_puzzle_dialog.h"

namespace {

using CrossHint = CrossPuzzleModel::HintType;

// Completion step and completion delay of each hint, in seconds after the press (Hint2: the tap).
constexpr double HINT1_STEP = 1.3, HINT1_DELAY = 2.0;
// In each hint the step comes before the delay, by 0.7 s for Hint2 and 0.8 s for Hint3, so
// PlayAnswerSolved starts before the delay handed to BookHintOutcome has passed.
constexpr double HINT2_STEP = 0.8, HINT2_DELAY = 1.5;
constexpr double HINT3_STEP = 1.8, HINT3_DELAY = 2.6;
constexpr float MARKER_FLIGHT = 0.5f;

}  // namespace

// Hints are numbered from 1, and a number other than 1 or 2 is treated as Hint3 here, in
// CanUseHint and in HintBooster alike. Without a config row the cost is 0.
BaseCrossPuzzleDialog::HintRule BaseCrossPuzzleDialog::RuleOf(int hint) const {
  auto row = TableManager::Instance().GetGameConfigByID(1);
  using Reason = BIEvents::LogCoinCost::Reason;
  switch (hint) {
    case 1: return {BoosterType::CrossHint1, row ? row->CrossHint1Cost() : 0, "cross_hint1", Reason::CROSS_HINT1};
    case 2: return {BoosterType::CrossHint2, row ? row->CrossHint2Cost() : 0, "cross_hint2", Reason::CROSS_HINT2};
    default: return {BoosterType::CrossHint3, row ? row->CrossHint3Cost() : 0, "cross_hint3", Reason::CROSS_HINT3};
  }
}

bool BaseCrossPuzzleDialog::CanUseHint(int hint) const {
  CrossPuzzleModel* m = Model();
  if (!m || !m->GetMapModel()) return false;
  return m->CanUseHint(hint == 1 ? CrossHint::Hint1 : hint == 2 ? CrossHint::Hint2 : CrossHint::Hint3);
}

std::vector<CrossPuzzleModel::LetterModelPtr> BaseCrossPuzzleDialog::LettersCanHint() const {
  CrossPuzzleModel* m = Model();
  return m && m->GetMapModel() ? m->GetMapModel()->GetLetterModelsCanHint()
                               : std::vector<CrossPuzzleModel::LetterModelPtr>{};
}

void BaseCrossPuzzleDialog::SendTooPoor() {
  EventManager::GlobalSend(SceneEvents::OpenRewardedAdToCoinDialog::Create());
}

BoosterView* BaseCrossPuzzleDialog::HintBooster(int hint) const {
  BaseCrossPuzzleView* v = PuzzleView();
  if (!v) return nullptr;
  return hint == 1 ? v->hint1.Get() : hint == 2 ? v->hint2.Get() : v->hint3.Get();
}

void BaseCrossPuzzleDialog::PlayNextHintRemind() {
  // The index is wrapped here: 0, 1 and 2 remind Hint1, Hint2 and Hint3, and 3 is Hint1 again. It
  // advances even when the button is absent, so the turn passes on to the next one.
  if (BoosterView* booster = HintBooster(hintRemindIndex % 3 + 1)) booster->PlayRemindAnim();
  ++hintRemindIndex;
}

void BaseCrossPuzzleDialog::ClearModeHintViews() {
  ClearHintList(hint1Views);
  ClearHintList(hint3Views);
  ClearHintList(hint2Views);
}

void BaseCrossPuzzleDialog::ScheduleHintCompletion(const HintOutcome& outcome, double at, bool clearSoundFirst) {
  // A hint that completes no word gets no completion step at all, so no praise, combo points or
  // clear sound from it either.
  if (outcome.solvedLetters.empty()) return;
  engine::Ref<BaseCrossPuzzleDialog> self(this);
  // The outcome is captured by value because the caller's local is gone when the delay ends. The
  // Ref turns the call into nothing if the dialog has been destroyed meanwhile.
  Delay(at, [self, outcome, clearSoundFirst] {
    if (BaseCrossPuzzleDialog* d = self.Get()) d->HintCompletion(outcome, clearSoundFirst);
  });
}

void BaseCrossPuzzleDialog::HintCompletion(const HintOutcome& o, bool clearSoundFirst) {
  PlayAnswerSolved(o.solvedLetters);
  LogCharCoinGet();
  UpdateDictionaryButtonState(true);
  if (o.isLastAnswer && o.lastAnswer) HighLightLastAnswer(*o.lastAnswer);
  // The flag only moves the clear sound to one side of ShowEncourage or the other; the two tests
  // exclude each other, so it plays at most once.
  if (clearSoundFirst && o.complete) PlayWordLinkSound("e_level_clear");
  ShowEncourage(encIndex);
  if (o.comboPoints > 0) PlayRewardComboPointsAnim(o.comboPoints, o.totalComboPoints);
  if (!clearSoundFirst && o.complete) PlayWordLinkSound("e_level_clear");
}

void BaseCrossPuzzleDialog::OnHint1ButtonClick() {
  if (!BeginHintPress(1, "click")) return;
  CrossPuzzleModel* m = Model();
  BaseCrossPuzzleView* v = PuzzleView();
  // Payment is the last test, so a missing model or view ends the press before PayHint is reached.
  // UseHint then changes the model at once, and the animation below only catches up with it.
  if (!m || !v || !PayHint(1)) return;
  const CrossPuzzleModel::HintResult result = m->UseHint(CrossHint::Hint1, 0, 0);
  if (!result.success || !result.hintLetters) return;
  const HintOutcome outcome = BookHintOutcome<HintOutcome>(this, HINT1_DELAY, *result.hintLetters);
  ScheduleHintCompletion(outcome, HINT1_STEP, true);
  const engine::Vector3 from = v->hint1 ? v->hint1->transform()->position() : engine::Vector3{};
  engine::Ref<BaseCrossPuzzleDialog> self(this);
  // Only the first marker launched plays the appear sound, so letters revealed together do not
  // stack it. A cell without a marker leaves the flag set for the next one.
  bool first = true;
  for (const CrossPuzzleModel::LetterModelPtr& letter : *result.hintLetters) {
    CrossLetterTargetView* cell = CellOf(letter);
    CrossHint1View* marker = cell ? CrossHint1View::Create(v->flyRoot.Get(), from) : nullptr;
    if (!marker) {
      if (cell) cell->BeHinted(true);
      continue;
    }
    marker->Reset();
    engine::Ref<CrossHint1View> flyer(marker);
    engine::Ref<CrossLetterTargetView> target(cell);
    // The marker grows from nothing on its way from the button, plays its own animation on
    // landing, and only then is recycled and the cell shown as hinted. Dialog, marker and cell are
    // held as Refs because each may go during those waits.
    marker->FlyTo(0.0f, targetLetterScale, from, cell->transform()->position(), MARKER_FLIGHT, 0.0f,
                  [self, flyer, target, letter, first] {
                    CrossHint1View* f = flyer.Get();
                    if (!f) return;
                    f->PlayAnim([self, flyer, target, letter, first] {
                      BaseCrossPuzzleDialog* d = self.Get();
                      if (!d) return;
                      d->RecycleHintView(d->hint1Views, flyer.Get());
                      CrossLetterTargetView* view = target.Get();
                      if (!view) return;
                      view->BeHinted(true);
                      if (first) d->PlayWordLinkSound("e_game_hint_appear");
                      d->ShowLetterCoin(letter, view, true, 0.0f);
                    });
                  });
    hint1Views.emplace_back(marker);
    first = false;
  }
  PlayWordLinkSound("e_game_hint_fly");
}

// The press only arms the hint: CanPayHint checks the means, and DoHint2 charges once a cell is
// tapped. While state is WaitSelectTarget, IsOperable is false.
void BaseCrossPuzzleDialog::OnHint2ButtonClick() {
  if (!BeginHintPress(2, "hint_arrow_tap") || !PuzzleView() || !CanPayHint(2)) return;
  state = State::WaitSelectTarget;
  ShowHint2Targets(this, true);
}

void BaseCrossPuzzleDialog::DoHint2(CrossLetterTargetView* cell) {
  // Disarming comes before every early return, so whichever way the tap ends, the targets are
  // switched off and state is Play again.
  ShowHint2Targets(this, false);
  state = State::Play;
  CrossPuzzleModel* m = Model();
  BaseCrossPuzzleView* v = PuzzleView();
  // A tap that meets no cell stops here, ahead of PayHint, so cancelling costs nothing.
  if (!cell || !m || !v || !cell->Model()) return;
  if (!PayHint(2)) return;
  const CrossPuzzleModel::LetterModelPtr tapped = cell->Model();
  if (tapped->IsHinted() || tapped->GetState() == CrossPuzzleModel::LetterModel::State::Filled) return;
  const CrossPuzzleModel::HintResult result = m->UseHint(CrossHint::Hint2, tapped->X(), tapped->Y());
  if (!result.success || !result.hintLetters) {
    ShowPrompt("TID_CODE_ITEM_IN_USE");
    return;
  }
  PlayWordLinkSound("hint_arrow_hit");
  const HintOutcome outcome = BookHintOutcome<HintOutcome>(this, HINT2_DELAY, *result.hintLetters);
  ScheduleHintCompletion(outcome, HINT2_STEP, false);
  engine::Ref<BaseCrossPuzzleDialog> self(this);
  for (const CrossPuzzleModel::LetterModelPtr& letter : *result.hintLetters) {
    CrossLetterTargetView* view = CellOf(letter);
    if (!view) continue;
    engine::Ref<CrossLetterTargetView> target(view);
    CrossHint2View* marker = CrossHint2View::Create(v->flyRoot.Get(), view->transform()->position(), targetLetterScale);
    if (!marker) {
      view->BeHinted(true);
      continue;
    }
    // The marker is listed before PlayAnim starts, so the callback finds it there to recycle
    // however soon it runs.
    hint2Views.emplace_back(marker);
    engine::Ref<CrossHint2View> ref(marker);
    marker->PlayAnim([self, ref, target, letter] {
      BaseCrossPuzzleDialog* d = self.Get();
      if (!d) return;
      d->RecycleHintView(d->hint2Views, ref.Get());
      CrossLetterTargetView* shown = target.Get();
      if (!shown) return;
      shown->BeHinted(true);
      d->PlayWordLinkSound("e_game_hint_appear");
      d->ShowLetterCoin(letter, shown, true, 0.0f);
    });
  }
}

void BaseCrossPuzzleDialog::OnHint3ButtonClick() {
  if (!BeginHintPress(3, "click")) return;
  CrossPuzzleModel* m = Model();
  BaseCrossPuzzleView* v = PuzzleView();
  if (!m || !v || !PayHint(3)) return;
  const CrossPuzzleModel::HintResult result = m->UseHint(CrossHint::Hint3, 0, 0);
  if (!result.success || !result.hintLetters) return;
  const HintOutcome outcome = BookHintOutcome<HintOutcome>(this, HINT3_DELAY, *result.hintLetters);
  ScheduleHintCompletion(outcome, HINT3_STEP, false);
  const engine::Vector3 centre = v->targetDisplayRoot ? v->targetDisplayRoot->position() : engine::Vector3{};
  // One marker over the middle of the grid serves all the revealed letters, where Hint1 and Hint2
  // create one per cell.
  CastHint3Stars(&BaseCrossPuzzleDialog::hint3Views, CrossHint3View::Create(v->flyRoot.Get(), centre),
                 *result.hintLetters);
}
