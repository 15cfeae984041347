// The three hints of the Connect screen: a letter flown in from the button, a chosen slot, and five
// stars from a marker over the rows.
#include <string>

#include "core/event_manager.h"
#include "core/scene_events.h"
#include "core/ui_events.h"
#include "data/tables/table_manager.h"
#include "modes/wordlink/base_connect_puzzle_dialog.h"
#include "modes/wordlink/combo_reward_display.h"
#include "runtime/game_runtime.h"
#include "ui/area_mask.h"

namespace {

// Completion step of each hint, in seconds after the press (Hint2: the tap); the completion delay
// adds COMPLETE_DELAY to it.
constexpr double HINT1_STEP = 1.2;
constexpr double HINT2_STEP = 2.0;
constexpr double HINT3_STEP = 1.8;
constexpr float MARKER_FLIGHT = 0.5f;
constexpr float STAR_FLIGHT = 0.6f;
constexpr int STARS = 5;
// Where the Hint3 marker stands, in the fly layer's own space.
constexpr engine::Vector3 HINT3_POINT{0, -215, -300};

}  // namespace

BaseConnectPuzzleDialog::HintRule BaseConnectPuzzleDialog::RuleOf(int hint) const {
  auto row = TableManager::Instance().GetGameConfigByID(1);
  using Reason = BIEvents::LogCoinCost::Reason;
  switch (hint) {
    case 1: return {BoosterType::ConnectHint1, row ? row->ConnectHint1Cost() : 0, "connect_hint1", Reason::CONNECT_HINT1};
    case 2: return {BoosterType::ConnectHint2, row ? row->ConnectHint2Cost() : 0, "connect_hint2", Reason::CONNECT_HINT2};
    default: return {BoosterType::ConnectHint3, row ? row->ConnectHint3Cost() : 0, "connect_hint3", Reason::CONNECT_HINT3};
  }
}

void BaseConnectPuzzleDialog::SendTooPoor() { EventManager::GlobalSend(SceneEvents::OpenShopDialog::Create()); }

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

BaseConnectPuzzleDialog::HintOutcome BaseConnectPuzzleDialog::HintBookkeeping(double completeDelay) {
  HintOutcome out;
  ConnectPuzzleModel* m = Model();
  if (!m) return out;
  const auto solved = m->GetHintSolvedAnswers();
  out.solvedLetters = ChangeSolvedAnswerModel(solved);
  out.comboPoints = CheckRewardComboPoints(encIndex, static_cast<int>(solved.size()));
  out.totalComboPoints = puzzleData ? puzzleData->Combo() : 0;
  encIndex += static_cast<int>(solved.size());
  out.isLastAnswer = m->GetLastAnswer(out.lastAnswer);
  if (!out.solvedLetters.empty()) out.complete = CheckLevelComplete(static_cast<float>(completeDelay));
  return out;
}

void BaseConnectPuzzleDialog::ScheduleHintCompletion(const HintOutcome& o, double at) {
  if (o.solvedLetters.empty()) return;
  engine::Ref<BaseConnectPuzzleDialog> self(this);
  Delay(at, [self, o] {
    BaseConnectPuzzleDialog* d = self.Get();
    if (!d) return;
    d->PlayAnswerSolved(o.solvedLetters, true);
    d->UpdateDictionaryButtonState(true);
    if (o.isLastAnswer && o.lastAnswer) d->HighLightLastAnswer(*o.lastAnswer);
    d->ShowEncourage(d->encIndex);
    if (o.comboPoints > 0) d->PlayRewardComboPointsAnim(o.comboPoints, o.totalComboPoints);
    if (o.complete) d->PlayWordLinkSound("e_level_clear");
  });
}

void BaseConnectPuzzleDialog::OnHint1ButtonClick() {
  if (state != State::Play) return;
  ResetHintRemind();
  PlayWordLinkSound("click");
  ConnectPuzzleModel* m = Model();
  BaseConnectPuzzleView* v = PuzzleView();
  if (!m || !v) return;
  if (!m->CanUseHint(::HintType::Hint1)) {
    ShowPrompt("TID_CODE_ITEM_IN_USE");
    return;
  }
  if (!PayHint(1)) return;
  const ConnectPuzzleModel::HintResult result = m->UseHint(::HintType::Hint1, 0, 0);
  if (!result.success || !result.hintLetters) return;
  const HintOutcome outcome = HintBookkeeping(HINT1_STEP + COMPLETE_DELAY);
  ScheduleHintCompletion(outcome, HINT1_STEP);
  const engine::Vector3 from = v->hint1Button ? v->hint1Button->transform()->position() : engine::Vector3{};
  engine::Ref<BaseConnectPuzzleDialog> self(this);
  bool first = true;
  for (const ConnectPuzzleModel::LetterModelPtr& letter : *result.hintLetters) {
    ConnectLetterTargetView* slot = GetLetterTargetView(letter->AnswerIndex(), letter->LetterIndex());
    ConnectHint1View* marker = slot ? ConnectHint1View::Create(v->flyRoot.Get(), from) : nullptr;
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
                    f->PlayAnim([self, flyer] {
                      if (BaseConnectPuzzleDialog* dialog = self.Get()) dialog->RecycleHintView(dialog->hint1Views, flyer.Get());
                    });
                    ConnectLetterTargetView* view = target.Get();
                    if (!view) return;
                    view->BeHinted(true);
                    if (first) d->PlayWordLinkSound("e_hint_letter");
                    d->CheckAndRewardLetterCoin(letter, view, true, 0.0f);
                  });
    hint1Views.emplace_back(marker);
    first = false;
  }
  PlayWordLinkSound("e_game_hint_fly");
}

void BaseConnectPuzzleDialog::OnHint2ButtonClick() {
  if (state != State::Play) return;
  ResetHintRemind();
  PlayWordLinkSound("hint_arrow_tap");
  ConnectPuzzleModel* m = Model();
  BaseConnectPuzzleView* v = PuzzleView();
  if (!m || !v) return;
  if (!m->CanUseHint(::HintType::Hint2)) {
    ShowPrompt("TID_CODE_ITEM_IN_USE");
    return;
  }
  const HintRule rule = RuleOf(2);
  if (!CanConsumeBoostersOrCoin({rule.booster}, rule.price)) return;
  state = State::WaitSelectTarget;
  if (v->areaMask) v->areaMask->Show();
  for (const auto& letter : m->GetLetterModelsCanHint()) {
    ConnectLetterTargetView* slot = GetLetterTargetView(letter->AnswerIndex(), letter->LetterIndex());
    if (!slot) continue;
    if (v->areaMask) v->areaMask->BringGameObjectToFront(slot->gameObject());
    slot->PlayHint2Partical();
  }
}

void BaseConnectPuzzleDialog::DoHint2(ConnectLetterTargetView* slot) {
  ConnectPuzzleModel* m = Model();
  BaseConnectPuzzleView* v = PuzzleView();
  if (v && v->areaMask) v->areaMask->Hide();
  if (m) {
    for (const auto& letter : m->GetLetterModelsCanHint()) {
      if (ConnectLetterTargetView* view = GetLetterTargetView(letter->AnswerIndex(), letter->LetterIndex())) {
        view->StopHint2Partical();
      }
    }
  }
  state = State::Play;
  if (!slot || !m || !v || !slot->GetLetterModel()) return;
  if (!PayHint(2)) return;
  const ConnectPuzzleModel::LetterModelPtr tapped = slot->GetLetterModel();
  if (tapped->IsHinted() || tapped->GetState() == ConnectPuzzleModel::LetterModel::State::Filled) return;
  const ConnectPuzzleModel::HintResult result = m->UseHint(::HintType::Hint2, tapped->AnswerIndex(), tapped->LetterIndex());
  if (!result.success || !result.hintLetters) {
    ShowPrompt("TID_CODE_ITEM_IN_USE");
    return;
  }
  PlayWordLinkSound("e_hint_letter");
  const HintOutcome outcome = HintBookkeeping(HINT2_STEP + COMPLETE_DELAY);
  ScheduleHintCompletion(outcome, HINT2_STEP);
  engine::Ref<BaseConnectPuzzleDialog> self(this);
  for (const ConnectPuzzleModel::LetterModelPtr& letter : *result.hintLetters) {
    ConnectLetterTargetView* view = GetLetterTargetView(letter->AnswerIndex(), letter->LetterIndex());
    if (!view) continue;
    view->BeHinted(false);
    CheckAndRewardLetterCoin(letter, view, true, 0.0f);
    ConnectHint2View* marker = ConnectHint2View::Create(v->flyRoot.Get(), view->transform()->position(), targetLetterScale);
    if (!marker) continue;
    hint2Views.emplace_back(marker);
    engine::Ref<ConnectHint2View> ref(marker);
    marker->PlayAnim([self, ref] {
      if (BaseConnectPuzzleDialog* d = self.Get()) d->RecycleHintView(d->hint2Views, ref.Get());
    });
  }
}

void BaseConnectPuzzleDialog::OnHint3ButtonClick() {
  if (state != State::Play) return;
  ResetHintRemind();
  PlayWordLinkSound("click");
  ConnectPuzzleModel* m = Model();
  BaseConnectPuzzleView* v = PuzzleView();
  if (!m || !v || !v->flyRoot) return;
  if (!m->CanUseHint(::HintType::Hint3)) {
    ShowPrompt("TID_CODE_ITEM_IN_USE");
    return;
  }
  if (!PayHint(3)) return;
  const ConnectPuzzleModel::HintResult result = m->UseHint(::HintType::Hint3, 0, 0);
  if (!result.success || !result.hintLetters) return;
  const HintOutcome outcome = HintBookkeeping(HINT3_STEP + COMPLETE_DELAY);
  ScheduleHintCompletion(outcome, HINT3_STEP);

  const std::vector<ConnectPuzzleModel::LetterModelPtr> letters = *result.hintLetters;
  ConnectHint3View* marker = ConnectHint3View::Create(v->flyRoot.Get(), v->flyRoot->TransformPoint(HINT3_POINT));
  if (!marker) {
    for (const auto& letter : letters)
      if (auto* slot = GetLetterTargetView(letter->AnswerIndex(), letter->LetterIndex())) slot->BeHinted(true);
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
  engine::Ref<BaseConnectPuzzleDialog> self(this);
  engine::Ref<ConnectHint3View> ref(marker);
  marker->PlayAnim([self, ref, stars, letters] {
    BaseConnectPuzzleDialog* d = self.Get();
    if (!d) return;
    d->RecycleHintView(d->hint3Views, ref.Get());
    bool anyCoin = false;
    for (int i = 0; i < STARS; ++i) {
      StarView* star = stars[static_cast<std::size_t>(i)].Get();
      ConnectLetterTargetView* slot = nullptr;
      ConnectPuzzleModel::LetterModelPtr letter;
      if (i < static_cast<int>(letters.size())) {
        letter = letters[static_cast<std::size_t>(i)];
        slot = d->GetLetterTargetView(letter->AnswerIndex(), letter->LetterIndex());
      }
      if (!slot) {
        if (star) star->Recycle();
        continue;
      }
      anyCoin = d->CheckAndRewardLetterCoin(letter, slot, false, 0.5f) || anyCoin;
      engine::Ref<ConnectLetterTargetView> target(slot);
      auto land = [self, target, i] {
        BaseConnectPuzzleDialog* dialog = self.Get();
        if (!dialog) return;
        if (i == 0) dialog->PlayWordLinkSound("e_game_hint_appear");
        if (ConnectLetterTargetView* shown = target.Get()) shown->BeHinted(true);
      };
      if (star) {
        star->FlyToAndExplode(d->PuzzleView()->flyRoot.Get(), slot->transform()->position(), 0.0f, STAR_FLIGHT, land);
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
