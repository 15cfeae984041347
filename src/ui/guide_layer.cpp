/*
 * Static calls look up the one loaded layer and act on its wired parts; a missing layer or part
 * turns the call into a no-op. Each part has its own active state, separate from the root's:
 * showing a message box or hand does not activate the root, so Show is needed as well before it
 * can be seen. Click callbacks are added by the show calls and removed by the matching hide calls.
 */
#include "ui/guide_layer.h"

#include "core/ui_manager.h"
#include "engine/game_object.h"
#include "engine/tween/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"
#include "runtime/runtime_hooks.h"
#include "ui/area_mask.h"
#include "ui/dynamic_mask.h"

namespace {

// Coordinates are local to the part's parent, and z is reset to 0.
void Place(engine::GameObject* go, float x, float y) {
  if (go) go->transform()->SetLocalPosition({x, y, 0});
}

}  // namespace

void GuideLayer::Load() {
  UIManager* ui = UIManager::Instance();
  engine::GameObject* go = ui ? ui->LoadFloatLayer(PATH, SORTING_ORDER) : nullptr;
  // If the manager, the object or the component is missing, Load returns early and leaves
  // `instance` and the hook untouched.
  GuideLayer* layer = go ? go->GetComponent<GuideLayer>() : nullptr;
  if (!layer) return;
  // Must be set before Init: HideAll works through the static methods, which find the layer
  // through `instance` and would do nothing without it.
  instance = layer;
  layer->Init();
  // The daily bonus waits while a tutorial shows.
  RuntimeHooks::isGuideShowing = &GuideLayer::IsShowing;
}

void GuideLayer::Init() {
  HideAll();
  if (engine::GameObject* root = rootGo.Get()) root->SetActive(false);
}

bool GuideLayer::IsShowing() {
  GuideLayer* layer = instance.Get();
  engine::GameObject* root = layer ? layer->rootGo.Get() : nullptr;
  // Tests the whole hierarchy, so an active root under an inactive parent counts as not showing.
  return root && root->activeInHierarchy();
}

DynamicMask* GuideLayer::GetDynamicMask() {
  GuideLayer* layer = instance.Get();
  return layer ? layer->dynamicMask.Get() : nullptr;
}

AreaMask* GuideLayer::GetAreaMask() {
  GuideLayer* layer = instance.Get();
  return layer ? layer->areaMask.Get() : nullptr;
}

void GuideLayer::Show() {
  GuideLayer* layer = instance.Get();
  if (engine::GameObject* root = layer ? layer->rootGo.Get() : nullptr) root->SetActive(true);
}

void GuideLayer::Hide() {
  GuideLayer* layer = instance.Get();
  if (engine::GameObject* root = layer ? layer->rootGo.Get() : nullptr) root->SetActive(false);
}

// Leaves the root and the area mask as they are, so IsShowing can still be true afterwards; Init
// switches the root off separately.
void GuideLayer::HideAll() {
  HideMask();
  HideMsgBox();
  HideGuideHand();
  HideContinueButton();
  HideTouchArea();
}

void GuideLayer::HideMask() {
  if (DynamicMask* mask = GetDynamicMask()) mask->Hide();
}

void GuideLayer::ShowMsgBox(float x, float y, const std::string& text) {
  GuideLayer* layer = instance.Get();
  if (!layer || !layer->msgBox) return;
  layer->msgBox->SetActive(true);
  // A missing text reference does not stop the box from being shown and placed.
  if (engine::Text* t = layer->msgText.Get()) t->SetText(text);
  Place(layer->msgBox.Get(), x, y);
}

void GuideLayer::HideMsgBox() {
  GuideLayer* layer = instance.Get();
  if (engine::GameObject* box = layer ? layer->msgBox.Get() : nullptr) box->SetActive(false);
}

void GuideLayer::ShowGuideHand(float x, float y, float rotation, bool flipX) {
  GuideLayer* layer = instance.Get();
  engine::GameObject* hand = layer ? layer->guideHandGo.Get() : nullptr;
  if (!hand) return;
  hand->SetActive(true);
  Place(hand, x, y);
  hand->transform()->SetLocalRotationZ(rotation);
  // Mirrors the hand with a negative x scale. Rotation and scale are written on every call, so a
  // flip from an earlier step does not carry over.
  hand->transform()->SetLocalScale({flipX ? -1.0f : 1.0f, 1.0f, 1.0f});
}

void GuideLayer::HideGuideHand() {
  GuideLayer* layer = instance.Get();
  if (engine::GameObject* hand = layer ? layer->guideHandGo.Get() : nullptr) hand->SetActive(false);
}

void GuideLayer::ShowContinueButton(float x, float y, const std::string& text, Callback onClick) {
  GuideLayer* layer = instance.Get();
  engine::Button* button = layer ? layer->continueButton.Get() : nullptr;
  if (!button) return;
  button->gameObject()->SetActive(true);
  if (engine::Text* t = layer->continueButtonText.Get()) t->SetText(text);
  Place(button->gameObject(), x, y);
  // Listeners add up: two shows without a HideContinueButton between them leave both callbacks on
  // the button, and one click runs both. An empty callback adds none.
  if (onClick) button->onClick().AddListener(std::move(onClick));
}

void GuideLayer::HideContinueButton() {
  GuideLayer* layer = instance.Get();
  engine::Button* button = layer ? layer->continueButton.Get() : nullptr;
  if (!button) return;
  button->gameObject()->SetActive(false);
  // Clears every listener on the button, including one added elsewhere, so the next step starts
  // with its own callback alone.
  button->onClick().RemoveAllListeners();
}

void GuideLayer::ShowTouchArea(Callback onClick) {
  GuideLayer* layer = instance.Get();
  engine::Button* area = layer ? layer->touchArea.Get() : nullptr;
  if (!area) return;
  area->gameObject()->SetActive(true);
  // Follows the same rule as the continue button: HideTouchArea has to come between two steps, or
  // the earlier callback stays attached.
  if (onClick) area->onClick().AddListener(std::move(onClick));
}

void GuideLayer::HideTouchArea() {
  GuideLayer* layer = instance.Get();
  engine::Button* area = layer ? layer->touchArea.Get() : nullptr;
  if (!area) return;
  area->gameObject()->SetActive(false);
  area->onClick().RemoveAllListeners();
}

void GuideLayer::SetAlpha(float value) {
  if (GuideLayer* layer = instance.Get()) layer->DoSetAlpha(value);
}

void GuideLayer::DoSetAlpha(float value) {
  // Remembered here because DoFadeTo reads it as the starting value; it is stored even when there
  // is no canvas group.
  alpha = value;
  if (engine::CanvasGroup* group = canvasGroup.Get()) group->SetAlpha(value);
}

void GuideLayer::FadeTo(float endValue, float duration, Callback onComplete) {
  if (GuideLayer* layer = instance.Get()) layer->DoFadeTo(endValue, duration, std::move(onComplete));
}

void GuideLayer::DoFadeTo(float endValue, float duration, Callback onComplete) {
  // Ends a fade still in progress, so two tweens do not write the alpha in turn.
  tween.Kill();
  // Starts from the current alpha, so a fade that interrupts another at 0.4 goes on from 0.4
  // without a jump. Each step passes through DoSetAlpha, which keeps the member and the canvas
  // group equal.
  tween = engine::Tweens::Float(
              this, [this] { return alpha; }, [this](float v) { DoSetAlpha(v); }, endValue, duration)
              .SetEase(engine::Ease::OutSine)
              .OnComplete([this, onComplete] {
                // Cleared before the callback: if the callback starts another fade, the new tween
                // is stored afterwards and is not wiped.
                tween = {};
                if (onComplete) onComplete();
              });
}

void GuideLayer::ResetOrder(int order) {
  if (GuideLayer* layer = instance.Get()) layer->SetSortingLayer(order);
}
