// The three hints of the Cross screen: a letter flown in from the button, a chosen cell, and five
// stars from a marker over the grid.
#include <string>

#include "core/event_manager.h"
#include "core/scene_events.h"
#include "core/ui_events.h"
#include "data/tables/table_manager.h"
#include "modes/wordlink/base_cross_puzzle_dialog.h"
#include "modes/wordlink/combo_reward_display.h"
#include "runtime/game_runtime.h"
#include "ui/area_mask.h"

namespace {

using CrossHint = CrossPuzzleModel::HintType;

// Completion step and completion delay of each hint, in seconds after the press (Hint2: the tap).
constexpr double HINT1_STEP = 1.3, HINT1_DELAY = 2.0;
constexpr double HINT2_STEP = 0.8, HINT2_DELAY = 1.5;
constexpr double HINT3_STEP = 1.8, HINT3_DELAY = 2.6;
constexpr float MARKER_FLIGHT = 0.5f;
constexpr float STAR_FLIGHT = 0.6f;
constexpr int STARS = 5;

}  // namespace

BaseCrossPuzzleDialog::HintRule BaseCrossPuzzleDialog::RuleOf(int hint) const {
  auto row = TableManager::Instance().GetGameConfigByID(1);
  using Reason = BIEvents::LogCoinCost::Reason;
  switch (hint) {
    case 1: return {BoosterType::CrossHint1, row ? row->CrossHint1Cost() : 0, "cross_hint1", Reason::CROSS_HINT1};
    case 2: return {BoosterType::CrossHint2, row ? row->CrossHint2Cost() : 0, "cross_hint2", Reason::CROSS_HINT2};
    default: return {BoosterType::CrossHint3, row ? row->CrossHint3Cost() : 0, "cross_hint3", Reason::CROSS_HINT3};
  }
}

void BaseCrossPuzzleDialog::SendTooPoor() { EventManager::GlobalSend(SceneEvents::OpenRewardedAdToCoinDialog::Create()); }

BoosterView* BaseCrossPuzzleDialog::HintBooster(int hint) const {
  BaseCrossPuzzleView* v = PuzzleView();
  if (!v) return nullptr;
  return hint == 1 ? v->hint1.Get() : hint == 2 ? v->hint2.Get() : v->hint3.Get();
}

void BaseCrossPuzzleDialog::PlayNextHintRemind() {
  if (BoosterView* booster = HintBooster(hintRemindIndex % 3 + 1)) booster->PlayRemindAnim();
  ++hintRemindIndex;
}

void BaseCrossPuzzleDialog::ClearModeHintViews() {
  ClearHintList(hint1Views);
  ClearHintList(hint3Views);
  ClearHintList(hint2Views);
}

BaseCrossPuzzleDialog::HintOutcome BaseCrossPuzzleDialog::HintBookkeeping(double completeDelay) {
  HintOutcome out;
  CrossPuzzleModel* m = Model();
  if (!m) return out;
  const std::vector<CrossAnswerData> solved = m->GetHintSolvedAnswers();
  out.solvedLetters = ChangeSolvedAnswerModel(solved);
  out.comboPoints = CheckRewardComboPoints(encIndex, static_cast<int>(solved.size()));
  out.totalComboPoints = puzzleData ? puzzleData->Combo() : 0;
  encIndex += static_cast<int>(solved.size());
  out.isLastAnswer = m->GetLastAnswer(out.lastAnswer);
  if (!out.solvedLetters.empty()) out.complete = CheckLevelComplete(static_cast<float>(completeDelay));
  return out;
}

void BaseCrossPuzzleDialog::ScheduleHintCompletion(const HintOutcome& outcome, double at, bool clearSoundFirst) {
  if (outcome.solvedLetters.empty()) return;
  engine::Ref<BaseCrossPuzzleDialog> self(this);
  Delay(at, [self, outcome, clearSoundFirst] {
    if (BaseCrossPuzzleDialog* d = self.Get()) d->HintCompletion(outcome, clearSoundFirst);
  });
}

void BaseCrossPuzzleDialog::HintCompletion(const HintOutcome& o, bool clearSoundFirst) {
  PlayAnswerSolved(o.solvedLetters);
  LogCharCoinGet();
  UpdateDictionaryButtonState(true);
  if (o.isLastAnswer && o.lastAnswer) HighLightLastAnswer(*o.lastAnswer);
  if (clearSoundFirst && o.complete) PlayWordLinkSound("e_level_clear");
  ShowEncourage(encIndex);
  if (o.comboPoints > 0) PlayRewardComboPointsAnim(o.comboPoints, o.totalComboPoints);
  if (!clearSoundFirst && o.complete) PlayWordLinkSound("e_level_clear");
}

void BaseCrossPuzzleDialog::OnHint1ButtonClick() {
  if (state != State::Play) return;
  ResetHintRemind();
  PlayWordLinkSound("click");
  CrossPuzzleModel* m = Model();
  BaseCrossPuzzleView* v = PuzzleView();
  if (!m || !v) return;
  if (!m->CanUseHint(CrossHint::Hint1)) {
    ShowPrompt("TID_CODE_ITEM_IN_USE");
    return;
  }
  if (!PayHint(1)) return;
  const CrossPuzzleModel::HintResult result = m->UseHint(CrossHint::Hint1, 0, 0);
  if (!result.success || !result.hintLetters) return;
  const HintOutcome outcome = HintBookkeeping(HINT1_DELAY);
  ScheduleHintCompletion(outcome, HINT1_STEP, true);
  const engine::Vector3 from = v->hint1 ? v->hint1->transform()->position() : engine::Vector3{};
  engine::Ref<BaseCrossPuzzleDialog> self(this);
  bool first = true;
  for (const CrossPuzzleModel::LetterModelPtr& letter : *result.hintLetters) {
    CrossLetterTargetView* cell = GetLetterTargetView(letter->X(), letter->Y());
    CrossHint1View* marker = cell ? CrossHint1View::Create(v->flyRoot.Get(), from) : nullptr;
    if (!marker) {
      if (cell) cell->BeHinted(true);
      continue;
    }
    marker->Reset();
    engine::Ref<CrossHint1View> flyer(marker);
    engine::Ref<CrossLetterTargetView> target(cell);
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
                      d->CheckAndRewardLetterCoin(letter, view, true, 0.0f);
                    });
                  });
    hint1Views.emplace_back(marker);
    first = false;
  }
  PlayWordLinkSound("e_game_hint_fly");
}

void BaseCrossPuzzleDialog::OnHint2ButtonClick() {
  if (state != State::Play) return;
  ResetHintRemind();
  PlayWordLinkSound("hint_arrow_tap");
  CrossPuzzleModel* m = Model();
  BaseCrossPuzzleView* v = PuzzleView();
  if (!m || !v || !m->GetMapModel()) return;
  if (!m->CanUseHint(CrossHint::Hint2)) {
    ShowPrompt("TID_CODE_ITEM_IN_USE");
    return;
  }
  const HintRule rule = RuleOf(2);
  if (!CanConsumeBoostersOrCoin({rule.booster}, rule.price)) return;
  state = State::WaitSelectTarget;
  if (v->areaMask) v->areaMask->Show();
  for (const auto& letter : m->GetMapModel()->GetLetterModelsCanHint()) {
    CrossLetterTargetView* cell = GetLetterTargetView(letter->X(), letter->Y());
    if (!cell) continue;
    if (v->areaMask) v->areaMask->BringGameObjectToFront(cell->gameObject());
    cell->PlayHint2Partical();
  }
}

void BaseCrossPuzzleDialog::DoHint2(CrossLetterTargetView* cell) {
  CrossPuzzleModel* m = Model();
  BaseCrossPuzzleView* v = PuzzleView();
  if (v && v->areaMask) v->areaMask->Hide();
  if (m && m->GetMapModel()) {
    for (const auto& letter : m->GetMapModel()->GetLetterModelsCanHint()) {
      if (CrossLetterTargetView* view = GetLetterTargetView(letter->X(), letter->Y())) view->StopHint2Partical();
    }
  }
  state = State::Play;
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
  const HintOutcome outcome = HintBookkeeping(HINT2_DELAY);
  ScheduleHintCompletion(outcome, HINT2_STEP, false);
  engine::Ref<BaseCrossPuzzleDialog> self(this);
  for (const CrossPuzzleModel::LetterModelPtr& letter : *result.hintLetters) {
    CrossLetterTargetView* view = GetLetterTargetView(letter->X(), letter->Y());
    if (!view) continue;
    engine::Ref<CrossLetterTargetView> target(view);
    CrossHint2View* marker = CrossHint2View::Create(v->flyRoot.Get(), view->transform()->position(), targetLetterScale);
    if (!marker) {
      view->BeHinted(true);
      continue;
    }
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
      d->CheckAndRewardLetterCoin(letter, shown, true, 0.0f);
    });
  }
}

void BaseCrossPuzzleDialog::OnHint3ButtonClick() {
  if (state != State::Play) return;
  ResetHintRemind();
  PlayWordLinkSound("click");
  CrossPuzzleModel* m = Model();
  BaseCrossPuzzleView* v = PuzzleView();
  if (!m || !v) return;
  if (!m->CanUseHint(CrossHint::Hint3)) {
    ShowPrompt("TID_CODE_ITEM_IN_USE");
    return;
  }
  if (!PayHint(3)) return;
  const CrossPuzzleModel::HintResult result = m->UseHint(CrossHint::Hint3, 0, 0);
  if (!result.success || !result.hintLetters) return;
  const HintOutcome outcome = HintBookkeeping(HINT3_DELAY);
  ScheduleHintCompletion(outcome, HINT3_STEP, false);

  const std::vector<CrossPuzzleModel::LetterModelPtr> letters = *result.hintLetters;
  const engine::Vector3 centre = v->targetDisplayRoot ? v->targetDisplayRoot->position() : engine::Vector3{};
  CrossHint3View* marker = CrossHint3View::Create(v->flyRoot.Get(), centre);
  if (!marker) {
    for (const auto& letter : letters)
      if (CrossLetterTargetView* cell = GetLetterTargetView(letter->X(), letter->Y())) cell->BeHinted(true);
    return;
  }
  std::vector<engine::Ref<StarView>> stars;
  for (int i = 0; i < STARS; ++i) {
    StarView* star = StarView::Create(marker->starRoots[static_cast<std::size_t>(i)].Get());
    if (star) star->Adjust();
    stars.emplace_back(star);
  }
  PlayWordLinkSound("e_magic_hint");
  marker->Reset();
  hint3Views.emplace_back(marker);
  engine::Ref<BaseCrossPuzzleDialog> self(this);
  engine::Ref<CrossHint3View> ref(marker);
  marker->PlayAnim([self, ref, stars, letters] {
    BaseCrossPuzzleDialog* d = self.Get();
    if (!d) return;
    d->RecycleHintView(d->hint3Views, ref.Get());
    bool anyCoin = false;
    for (int i = 0; i < STARS; ++i) {
      StarView* star = stars[static_cast<std::size_t>(i)].Get();
      if (i >= static_cast<int>(letters.size())) {
        if (star) star->Recycle();
        continue;
      }
      const CrossPuzzleModel::LetterModelPtr& letter = letters[static_cast<std::size_t>(i)];
      CrossLetterTargetView* cell = d->GetLetterTargetView(letter->X(), letter->Y());
      if (!cell) {
        if (star) star->Recycle();
        continue;
      }
      anyCoin = d->CheckAndRewardLetterCoin(letter, cell, false, 0.5f) || anyCoin;
      engine::Ref<CrossLetterTargetView> target(cell);
      auto land = [self, target, i] {
        BaseCrossPuzzleDialog* dialog = self.Get();
        if (!dialog) return;
        if (i == 0) dialog->PlayWordLinkSound("e_game_hint_appear");
        if (CrossLetterTargetView* shown = target.Get()) shown->BeHinted(true);
      };
      if (star) {
        star->FlyToAndExplode(d->PuzzleView()->flyRoot.Get(), cell->transform()->position(), 0.0f, STAR_FLIGHT, land);
      } else {
        land();
      }
    }
    d->PlayWordLinkSound("e_magic_hint_out");
    if (anyCoin) {
      d->Delay(1.05, [] {
        if (GameRuntime* runtime = GameRuntime::InstanceIfExists()) {
          EventManager::GlobalSend(UIEvents::UpdateCoinUI::Create(runtime->GetUserData().Coin(),
                                                                  UIEvents::UpdateCoinUI::UpdateType::ZoomInOut, true));
        }
      });
    }
  });
}
