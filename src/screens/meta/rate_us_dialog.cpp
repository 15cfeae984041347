/*
 * Runs the rate prompt from its open event to its close. Init wires the two buttons, and both
 * answers end in CloseWithAnim, whose closeRequested flag lets the closing start once.
 */
#include "screens/meta/rate_us_dialog.h"

#include "core/scene_events.h"
#include "core/ui_manager.h"
#include "engine/invariant.h"
#include "engine/ui/button.h"
#include "runtime/game_runtime.h"
#include "ui/common_top_layer.h"

void RateUsDialog::SetView(ViewBase* view) { view_ = dynamic_cast<RateUsView*>(view); }

void RateUsDialog::OnSceneRouted(const GameEvent& request) {
  if (dynamic_cast<const SceneEvents::OpenRateUsDialog*>(&request)) Init();
}

void RateUsDialog::Init() {
  TopBarHold::Push(this, TopFlags::NONE);
  RateUsView* v = view_.Get();
  QM_ENSURE(v);
  if (v->rateButton) v->rateButton->onClick().AddListener(this, [this] { OnRateButtonClick(); });
  if (v->closeButton) v->closeButton->onClick().AddListener(this, [this] { OnLaterButtonClick(); });
}

void RateUsDialog::OnRateButtonClick() {
  // After "later" has begun the close, a tap here must not record the game as rated.
  if (closeRequested) return;
  if (GameRuntime* runtime = GameRuntime::InstanceIfExists()) runtime->GetUserData().SetIsAlreadyRateUs(true);
  CloseWithAnim([] {
    if (GameRuntime* runtime = GameRuntime::InstanceIfExists()) runtime->RateUs();
  });
}

void RateUsDialog::OnLaterButtonClick() { CloseWithAnim(nullptr); }

void RateUsDialog::CloseWithAnim(std::function<void()> onComplete) {
  if (closeRequested || IsClosing) return;
  // The flag is set before the pop, so a repeated call returns early and cannot replace the first
  // onComplete.
  closeRequested = true;
  SetTouchEnabled(false);
  UIManager::Instance()->PopDialog(this, std::move(onComplete), ShiftDir::None);
}
