/*
 * Runs the combo widget, its drawer and the flights of combo elements. Load stores the one
 * instance that the static operations forward to. Showing and hiding play clips named by suffix,
 * and the flags isShowing and isPullOut change as soon as a clip starts, not when it ends.
 * widgetStep and drawerStep hold the pending end of a closing clip, so an opposite move can cancel
 * it. Flights take elements from the effects manager and share one counter to find the last
 * arrival.
 */
#include "ui/combo_layer.h"

#include <memory>
#include <string>

#include "core/game_utils.h"
#include "core/ui_manager.h"
#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "runtime/audio_manager.h"
#include "runtime/combo_element_fly_effect.h"
#include "runtime/effects_manager.h"
#include "runtime/runtime_hooks.h"

void ComboLayer::Load() {
  UIManager* ui = UIManager::Instance();
  engine::GameObject* go = ui ? ui->LoadFloatLayer(PATH, SORTING_ORDER) : nullptr;
  ComboLayer* layer = go ? go->GetComponent<ComboLayer>() : nullptr;
  if (!layer) return;
  // Set before Init and the hook, since the static Hide reaches the layer through it.
  instance = layer;
  layer->Init();
  RuntimeHooks::hideComboLayer = [] { Hide(false, false); };
}

void ComboLayer::Init() {
  // isShowing starts out false, so without force this first hide would return early and leave the
  // widget as the template has it.
  DoHide(true, true);
  if (engine::Button* button = comboButton.Get()) button->onClick().AddListener([this] { OnComboButtonClick(); });
}

void ComboLayer::ResetOrder(int order) {
  if (ComboLayer* layer = instance.Get()) layer->SetSortingLayer(order);
}

void ComboLayer::Show(bool immediately, bool force) {
  if (ComboLayer* layer = instance.Get()) layer->DoShow(immediately, force);
}
void ComboLayer::Hide(bool immediately, bool force) {
  if (ComboLayer* layer = instance.Get()) layer->DoHide(immediately, force);
}
void ComboLayer::PullOut(bool immediately, bool force) {
  if (ComboLayer* layer = instance.Get()) layer->DoPullOut(immediately, force);
}
void ComboLayer::PushIn(bool immediately, bool force) {
  if (ComboLayer* layer = instance.Get()) layer->DoPushIn(immediately, force);
}

void ComboLayer::SetComboNum(int num) {
  ComboLayer* layer = instance.Get();
  if (engine::Text* text = layer ? layer->comboText.Get() : nullptr) text->SetText(std::to_string(num));
}

engine::Vector3 ComboLayer::GetComboIconPosition() {
  ComboLayer* layer = instance.Get();
  engine::Transform* icon = layer ? layer->comboIconTrans.Get() : nullptr;
  return icon ? icon->position() : engine::Vector3{};
}

void ComboLayer::DoShow(bool immediately, bool force) {
  engine::GameObject* widget = comboGo.Get();
  if (!widget || (isShowing && !force)) return;
  isShowing = true;
  // Drops the switch-off a running hide has pending; otherwise it would deactivate the widget just
  // shown.
  widgetStep.Cancel();
  widget->SetActive(true);
  GameUtils::PlayAnimWithSuffix(widget, "_show", false, immediately);
}

void ComboLayer::DoHide(bool immediately, bool force) {
  engine::GameObject* widget = comboGo.Get();
  if (!widget || !(isShowing || force)) return;
  isShowing = false;
  widgetStep.Cancel();
  // The widget may already be inactive on a forced hide; it is switched on so that its clip can
  // play.
  widget->SetActive(true);
  const float wait = GameUtils::PlayAnimWithSuffix(widget, "_hide", false, immediately);
  engine::Ref<engine::GameObject> widgetRef(widget);
  // The clip's length is the wait, so the widget stays active until the hide clip has run.
  widgetStep = Delay(wait, [this, widgetRef] {
    if (engine::GameObject* w = widgetRef.Get()) w->SetActive(false);
    widgetStep = {};
  });
}

bool ComboLayer::WidgetReady() const {
  engine::GameObject* widget = comboGo.Get();
  // The drawer moves only while the widget is showing and active in the scene; even force doesn't
  // get past this check.
  return isShowing && widget && widget->activeInHierarchy() && comboDrawerGo.Get();
}

void ComboLayer::DoPullOut(bool immediately, bool force) {
  if (!WidgetReady() || (isPullOut && !force)) return;
  // Set at once, so a click during the clip already counts as a request to push the drawer back
  // in.
  isPullOut = true;
  drawerStep.Cancel();
  GameUtils::PlayAnimWithSuffix(comboDrawerGo.Get(), "_show", false, immediately);
}

void ComboLayer::DoPushIn(bool immediately, bool force) {
  if (!WidgetReady() || (!isPullOut && !force)) return;
  isPullOut = false;
  drawerStep.Cancel();
  const float wait = GameUtils::PlayAnimWithSuffix(comboDrawerGo.Get(), "_hide", false, immediately);
  // Nothing is switched off when the drawer's clip ends; only the handle is cleared.
  drawerStep = Delay(wait, [this] { drawerStep = {}; });
}

void ComboLayer::OnComboButtonClick() {
  if (AudioManager* audio = AudioManager::InstanceIfExists()) audio->PlaySound("click");
  if (isPullOut) {
    DoPushIn(false, false);
  } else {
    DoPullOut(false, false);
  }
}

void ComboLayer::PlayFlyComboAnim(engine::Vector3 from, float fromScale, OnFlyEnd onFlyEnd, Callback onComplete,
                                  int repeat) {
  if (ComboLayer* layer = instance.Get())
    layer->Fly(true, from, fromScale, std::move(onFlyEnd), std::move(onComplete), repeat);
}

void ComboLayer::PlayCollectComboAnim(engine::Vector3 to, float toScale, OnFlyEnd onFlyEnd, Callback onComplete,
                                      int repeat) {
  if (ComboLayer* layer = instance.Get())
    layer->Fly(false, to, toScale, std::move(onFlyEnd), std::move(onComplete), repeat);
}

void ComboLayer::Fly(bool inward, engine::Vector3 point, float scale, OnFlyEnd onFlyEnd, Callback onComplete,
                     int repeat) {
  if (repeat <= 0) return;
  // Read once for the whole batch, so elements head for or leave from where the icon is now, even
  // if it moves later.
  const engine::Vector3 icon = GetComboIconPosition();
  // Elements still in the air; the completion waits for the last of them.
  auto inFlight = std::make_shared<int>(0);
  // Held by shared pointer so that all the arrival handlers use the same callback and it outlives
  // this call.
  auto finish = std::make_shared<Callback>(std::move(onComplete));
  EffectsManager* effects = EffectsManager::Instance();
  for (int i = 0; i < repeat; ++i) {
    ComboElementFlyEffect* element = effects ? effects->GetComboElementFlyEffect() : nullptr;
    // A missing element is skipped without being counted, so the completion doesn't wait for it.
    if (!element) continue;
    ++*inFlight;
    element->transform()->SetParent(flyRoot.Get(), false);
    engine::Ref<ComboElementFlyEffect> ref(element);
    auto onStart = [ref] {
      if (ComboElementFlyEffect* e = ref.Get()) e->PlayFlyAnim();
    };
    auto onArrive = [ref, i, onFlyEnd, inFlight, finish] {
      // The element may be gone by the time it arrives; the callbacks and the count below still
      // run, or the completion would never come.
      if (ComboElementFlyEffect* e = ref.Get()) {
        e->PlayExplodeAnim();
        // The recycling waits a second after arrival, leaving the explosion time to play before
        // the element goes back.
        e->Delay(RECYCLE_DELAY, [e] { e->Recycle(); });
      }
      // The index is the loop's number, so it skips a value where no element was available.
      if (onFlyEnd) onFlyEnd(i);
      // With three elements the count goes 3, 2, 1, 0, and the arrival that reaches 0 runs the
      // completion, after its own onFlyEnd.
      if (--*inFlight == 0 && *finish) (*finish)();
    };
    // Launches are spread out: element 0 has no delay, element 4 has 4 * 0.05 = 0.2 seconds.
    const float delay = static_cast<float>(i) * FLY_STAGGER;
    if (inward) {
      // Inward flights pass three scales: for a scale of 1 they are 1, 1.5 and the icon's 0.36.
      element->Fly1(scale, scale * 1.5f, ICON_SCALE, point, icon, delay, FLY_DURATION, onStart, onArrive);
    } else {
      element->Fly2(ICON_SCALE, ICON_SCALE, scale, icon, point, delay, FLY_DURATION, onStart, onArrive);
    }
  }
  if (*inFlight == 0 && *finish) (*finish)();
}
