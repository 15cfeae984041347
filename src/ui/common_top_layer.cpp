/*
 * Keeps a stack of (tag, state) pairs for the top bar and turns each change of the top state word
 * into slot and layer animations. Load makes the layer the shared instance that the static calls
 * go through. Switch, push and pop read the old top state, edit the two parallel stacks and hand
 * both states to DoStateAnim, which drives the button slots, the coin and energy slots and the
 * layer's own clip. Presses travel the other way, as global events carrying the top tag.
 * TopBarHold ties one pushed pair to a dialog's life and pops it once.
 */
#include "ui/common_top_layer.h"

#include <algorithm>
#include <utility>

#include "core/event_manager.h"
#include "core/game_dialog_base.h"
#include "core/game_event_component.h"
#include "core/game_utils.h"
#include "core/top_button_events.h"
#include "core/ui_events.h"
#include "core/ui_manager.h"
#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/rect_transform.h"
#include "engine/tween/tweens.h"
#include "runtime/audio_manager.h"

namespace {

void SetPressable(engine::Button* button, bool pressable) {
  if (button) button->SetInteractable(pressable);
}

}  // namespace

// ---- ButtonSlotView ------------------------------------------------------------------------------

void ButtonSlotView::Awake() {
  rectTrans = rectTransfrom();
  canvasGroup = GameUtils::GetOrAddComponent<engine::CanvasGroup>(gameObject());
}

void ButtonSlotView::Show(bool immediately, bool force, bool onlyState, bool withShift, bool withScale) {
  // Force replays the animation on a slot that already counts as shown. Without it a repeated Show
  // is dropped, so applying the same state again does not restart the slot.
  if (!isShowing || force || onlyState) DoShow(immediately, onlyState, withShift, withScale);
}

void ButtonSlotView::Hide(bool immediately, bool force, bool onlyState, bool withShift, bool withScale) {
  if (isShowing || force || onlyState) DoHide(immediately, onlyState, withShift, withScale);
}

void ButtonSlotView::DoShow(bool immediately, bool onlyState, bool withShift, bool withScale) {
  isShowing = true;
  if (onlyState) return;
  gameObject()->SetActive(true);
  // A hide tween may still be running. It has to stop before the new progress is written, or its
  // end step would deactivate the slot that is now being shown.
  tween.Kill(false);
  if (immediately) {
    SetProgress(1, withShift, withScale);
    return;
  }
  SetProgress(0, withShift, withScale);
  TweenTo(1, withShift, withScale, false);
}

void ButtonSlotView::DoHide(bool immediately, bool onlyState, bool withShift, bool withScale) {
  isShowing = false;
  // Returning before the kill leaves a running tween to finish, and the slot object stays active
  // with its look unchanged.
  if (onlyState) return;
  tween.Kill(false);
  if (immediately) {
    SetProgress(0, withShift, withScale);
    gameObject()->SetActive(false);
    return;
  }
  // The tween runs the whole way: a slot caught at progress 0.4 while showing jumps to 1 and
  // shrinks from there.
  SetProgress(1, withShift, withScale);
  TweenTo(0, withShift, withScale, true);
}

void ButtonSlotView::TweenTo(float to, bool withShift, bool withScale, bool deactivateAtEnd) {
  // The callbacks outlive this call, so they hold a Ref and test it on each use in case the slot
  // is destroyed during the tween.
  engine::Ref<ButtonSlotView> self = this;
  tween = engine::Tweens::Float(
              this, [self] { return self ? self->progress : 0.0f; },
              [self, withShift, withScale](float p) {
                if (self) self->SetProgress(p, withShift, withScale);
              },
              to, DURATION)
              .OnComplete([self, deactivateAtEnd] {
                if (!self) return;
                self->tween = {};
                if (deactivateAtEnd) self->gameObject()->SetActive(false);
              });
}

// Applies one progress value to the whole look. At p = 0.5 the slot has alpha 0.5 and width 40;
// with shift the button sits 55 above its place, with scale the slot is at half size. Before Awake
// has filled the references only the number is stored.
void ButtonSlotView::SetProgress(float p, bool withShift, bool withScale) {
  progress = p;
  if (canvasGroup) canvasGroup->SetAlpha(p);
  engine::RectTransform* rt = rectTrans.Get();
  if (!rt) return;
  rt->SetSizeDelta({p * WIDTH, rt->sizeDelta().y});
  rt->SetLocalScale(withScale ? engine::Vector3(p, p, p) : engine::Vector3(1, 1, 1));
  // The width has just changed, so the row must be laid out again for the neighbours to follow the
  // slot.
  engine::LayoutRebuilder::MarkLayoutForRebuild(rt);
  if (!button) return;
  auto* buttonRt = button->gameObject()->transformAs<engine::RectTransform>();
  if (!buttonRt) return;
  // The shift moves the button inside its slot, not the slot itself, whose place belongs to the
  // row's layout. Without shift the button goes back to the slot's origin, which clears any offset
  // left by an earlier slide.
  buttonRt->SetAnchoredPosition(withShift ? engine::Vector2(buttonRt->anchoredPosition().x, (1 - p) * MAX_OFFSET)
                                          : engine::Vector2(0, 0));
}

// ---- AssetSlotView -------------------------------------------------------------------------------

void AssetSlotView::Awake() {
  rectTrans = rectTransfrom();
  canvasGroup = GameUtils::GetOrAddComponent<engine::CanvasGroup>(gameObject());
}

void AssetSlotView::Show(bool immediately, bool force, bool onlyState) {
  // The same gate as in ButtonSlotView: a call that would change nothing is dropped unless it is
  // forced or only sets the flag.
  if (isShowing && !force && !onlyState) return;
  isShowing = true;
  if (onlyState) return;
  gameObject()->SetActive(true);
  tween.Kill(false);
  if (immediately) {
    SetProgress(1);
    return;
  }
  SetProgress(0);
  TweenTo(1, false);
}

void AssetSlotView::Hide(bool immediately, bool force, bool onlyState) {
  if (!isShowing && !force && !onlyState) return;
  isShowing = false;
  if (onlyState) return;
  tween.Kill(false);
  if (immediately) {
    SetProgress(0);
    gameObject()->SetActive(false);
    return;
  }
  SetProgress(1);
  TweenTo(0, true);
}

void AssetSlotView::TweenTo(float to, bool deactivateAtEnd) {
  engine::Ref<AssetSlotView> self = this;
  tween = engine::Tweens::Float(
              this, [self] { return self ? self->progress : 0.0f; },
              [self](float p) {
                if (self) self->SetProgress(p);
              },
              to, DURATION)
              .OnComplete([self, deactivateAtEnd] {
                if (!self) return;
                self->tween = {};
                if (deactivateAtEnd) self->gameObject()->SetActive(false);
              });
}

void AssetSlotView::SetProgress(float p) {
  progress = p;
  if (canvasGroup) canvasGroup->SetAlpha(p);
  if (engine::RectTransform* rt = rectTrans.Get())
    rt->SetAnchoredPosition({rt->anchoredPosition().x, (1 - p) * MAX_OFFSET});
}

// ---- CommonTopLayer: static operations -----------------------------------------------------------

void CommonTopLayer::Load() {
  UIManager* ui = UIManager::Instance();
  engine::GameObject* layer = ui ? ui->LoadFloatLayer(PATH, SORTING_ORDER) : nullptr;
  CommonTopLayer* top = layer ? layer->GetComponent<CommonTopLayer>() : nullptr;
  // If the manager, the layer object or its component is missing, the instance stays as it was.
  if (!top) return;
  instance = top;
  top->Init();
}

void CommonTopLayer::SwitchState(const std::string& tag, int state, bool immediately) {
  // The static state calls pass force as false, so setting a state that is already on top does not
  // replay slot animations.
  if (CommonTopLayer* top = instance.Get()) top->DoSwitchState(tag, state, immediately, false);
}

void CommonTopLayer::PushState(const std::string& tag, int state, bool immediately) {
  if (CommonTopLayer* top = instance.Get()) top->DoPushState(tag, state, immediately, false);
}

void CommonTopLayer::PopState(const std::string& tag, bool immediately) {
  if (CommonTopLayer* top = instance.Get()) top->DoPopState(tag, immediately, false);
}

void CommonTopLayer::Show(bool immediately, bool force) {
  if (CommonTopLayer* top = instance.Get()) top->ShowLayer(immediately, force);
}

void CommonTopLayer::Hide(bool immediately, bool force) {
  // Show and Hide leave the stack alone. After a Hide, a change from one nonzero state to another
  // does not bring the bar back; only a change from 0 to nonzero, or Show, does.
  if (CommonTopLayer* top = instance.Get()) top->HideLayer(immediately, force);
}

bool CommonTopLayer::IsShowing() {
  const CommonTopLayer* top = instance.Get();
  return top && top->isShowing;
}

void CommonTopLayer::ResetOrder(int order) {
  if (CommonTopLayer* top = instance.Get()) top->SetSortingLayer(order);
}

// ---- CommonTopLayer: the state stack -------------------------------------------------------------

void CommonTopLayer::Init() {
  // The position in this list is the slot's bit number in the state word and its index in the
  // handlers table below, so the two orders must change together with the flags.
  buttonSlots = {backSlot, settingSlot, helpSlot, mapSlot};
  engine::Ref<CommonTopLayer> self = this;
  using Handler = void (CommonTopLayer::*)();
  const Handler handlers[] = {&CommonTopLayer::OnBackButtonClick, &CommonTopLayer::OnSettingButtonClick,
                              &CommonTopLayer::OnHelpButtonClick, &CommonTopLayer::OnMapButtonClick};
  for (std::size_t i = 0; i < buttonSlots.size(); ++i) {
    ButtonSlotView* slot = buttonSlots[i].Get();
    if (!slot || !slot->button) continue;
    slot->button->onClick().AddListener([self, handler = handlers[i]] {
      if (self) (self.Get()->*handler)();
    });
  }
  // Force is needed here: isShowing starts false, and an unforced HideLayer would return before it
  // turns raycasts off.
  DoSwitchState("init", 0, true, true);
}

void CommonTopLayer::DoSwitchState(const std::string& tag, int state, bool immediately, bool force) {
  // The old state must be read before the stacks change, since DoStateAnim chooses its branch by
  // comparing old and new.
  const int from = GetCurrentState();
  stateStack.assign(1, state);
  tagStack.assign(1, tag);
  DoStateAnim(from, state, immediately, force);
}

void CommonTopLayer::DoPushState(const std::string& tag, int state, bool immediately, bool force) {
  const int from = GetCurrentState();
  stateStack.push_back(state);
  tagStack.push_back(tag);
  DoStateAnim(from, state, immediately, force);
}

// Removes the pair by tag wherever it lies. Taking one from below the top, or passing an unknown
// tag, leaves the top state equal, so an unforced call animates no slot. Removing the last pair
// gives state 0 and hides the bar.
void CommonTopLayer::DoPopState(const std::string& tag, bool immediately, bool force) {
  const int from = GetCurrentState();
  // The search starts at the bottom, so of several pairs with the same tag the lowest one goes.
  auto it = std::find(tagStack.begin(), tagStack.end(), tag);
  if (it != tagStack.end()) {
    const auto index = it - tagStack.begin();
    tagStack.erase(it);
    // The same index must leave both stacks, or tags and states would no longer match.
    stateStack.erase(stateStack.begin() + index);
  }
  DoStateAnim(from, GetCurrentState(), immediately, force);
}

// Lists the tags from the bottom up, so the last line is the tag a button press would carry.
std::string CommonTopLayer::Dump() const {
  std::string out;
  for (const auto& tag : tagStack) out += tag + "\n";
  return out;
}

// ---- CommonTopLayer: animation -------------------------------------------------------------------

void CommonTopLayer::DoStateAnim(int from, int to, bool immediately, bool force) {
  // Coming from 0, the slots are set at once and by force while the layer's show clip plays. Going
  // to 0 changed only their flags, so a slot flagged hidden may still look shown. With 5 on the
  // stack, pushing 0 leaves slots 0 and 2 visible under the hide clip; popping it sets those two
  // to full and deactivates slots 1 and 3.
  if (from == 0 && to != 0) {
    ShowLayer(immediately, force);
    DoButtonAnim(0, to, true, true, false);
    DoAssetAnim(moneySlot.Get(), 0, to, TopFlags::SHOP_SHOW_INDEX, TopFlags::SHOP_DISABLE_INDEX, true, true, false);
    DoAssetAnim(energySlot.Get(), 0, to, TopFlags::ENERGY_SHOW_INDEX, TopFlags::ENERGY_DISABLE_INDEX, true, true,
                false);
  } else if (to == 0) {
    DoButtonAnim(from, to, immediately, force, true);
    DoAssetAnim(moneySlot.Get(), from, to, TopFlags::SHOP_SHOW_INDEX, TopFlags::SHOP_DISABLE_INDEX, immediately, force,
                true);
    DoAssetAnim(energySlot.Get(), from, to, TopFlags::ENERGY_SHOW_INDEX, TopFlags::ENERGY_DISABLE_INDEX, immediately,
                force, true);
    HideLayer(immediately, force);
  } else {
    DoButtonAnim(from, to, immediately, force, false);
    DoAssetAnim(moneySlot.Get(), from, to, TopFlags::SHOP_SHOW_INDEX, TopFlags::SHOP_DISABLE_INDEX, immediately, force,
                false);
    DoAssetAnim(energySlot.Get(), from, to, TopFlags::ENERGY_SHOW_INDEX, TopFlags::ENERGY_DISABLE_INDEX, immediately,
                force, false);
  }
}

void CommonTopLayer::DoButtonAnim(int from, int to, bool immediately, bool force, bool onlyState) {
  // One choice for the whole row: the changing slots either all slide or all scale.
  const bool withShift = CanUseShiftAnim(from, to);
  for (std::size_t i = 0; i < buttonSlots.size(); ++i) {
    ButtonSlotView* slot = buttonSlots[i].Get();
    if (!slot) continue;
    const bool on = GameUtils::GetFlag(to, static_cast<int>(i));
    if (on) {
      slot->Show(immediately, force, onlyState, withShift, !withShift);
    } else {
      slot->Hide(immediately, force, onlyState, withShift, !withShift);
    }
    // Pressability follows the new state at once, so a button that is still shrinking takes no
    // press.
    SetPressable(slot->button.Get(), on);
  }
}

void CommonTopLayer::DoAssetAnim(AssetSlotView* slot, int from, int to, int showIndex, int disableIndex,
                                 bool immediately, bool force, bool onlyState) {
  if (!slot) return;
  const bool f = GameUtils::GetFlag(from, showIndex);
  const bool t = GameUtils::GetFlag(to, showIndex);
  if (f && !t) {
    slot->Hide(immediately, force, onlyState);
  } else if (t && !f) {
    // Only a changed show flag animates the slot; an unchanged one is applied again just under
    // force. Pressability is set in either case, so a state that differs only in its disable bit
    // still takes effect.
    slot->Show(immediately, force, onlyState);
  } else if (force) {
    if (t) {
      slot->Show(immediately, true, onlyState);
    } else {
      slot->Hide(immediately, true, onlyState);
    }
  }
  // NOTE: a hidden bar (state 0) takes no press at all, whatever its disable bits say.
  SetPressable(slot->button.Get(), to != 0 && !GameUtils::GetFlag(to, disableIndex));
}

// Bits 3 to 0 stand for the button slots. From 4 to 7, bits 3 and 2 match and bits 1 and 0 are
// both new, so the row slides. From 1 to 3, bit 1 is new but bit 0 is unchanged, so slot 1 scales.
// From 3 to 1, bit 1 is cleared, which also means scaling.
bool CommonTopLayer::CanUseShiftAnim(int from, int to) {
  int i = 3;
  while (i >= 0 && GameUtils::GetFlag(from, i) == GameUtils::GetFlag(to, i)) --i;
  // From the first difference down to bit 0 every bit must differ and be set in `to`.
  for (; i >= 0; --i) {
    if (GameUtils::GetFlag(from, i) == GameUtils::GetFlag(to, i) || !GameUtils::GetFlag(to, i)) return false;
  }
  // Equal states also end here, with i at -1.
  return true;
}

void CommonTopLayer::ShowLayer(bool immediately, bool force) {
  if (isShowing && !force) return;
  isShowing = true;
  if (auto* group = GetComponent<engine::CanvasGroup>()) group->SetBlocksRaycasts(true);
  GameUtils::PlayAnimWithSuffix(gameObject(), "_show", false, immediately);
}

void CommonTopLayer::HideLayer(bool immediately, bool force) {
  if (!isShowing && !force) return;
  // The object stays active; isShowing and the raycast switch are what mark the bar as hidden.
  isShowing = false;
  // The hidden bar lets taps through to the pop-up below it.
  if (auto* group = GetComponent<engine::CanvasGroup>()) group->SetBlocksRaycasts(false);
  GameUtils::PlayAnimWithSuffix(gameObject(), "_hide", false, immediately);
}

// ---- CommonTopLayer: buttons ---------------------------------------------------------------------

namespace {

// The tag arrives as a temporary copy that lives until the send returns, so a listener that
// changes the stack cannot alter it. The event goes out even when there is no audio manager.
template <class E>
void PressButton(const std::string& tag) {
  if (AudioManager* audio = AudioManager::InstanceIfExists()) audio->PlaySound("click", 1.0f);
  EventManager::GlobalSend(E::Create(tag));
}

}  // namespace

void CommonTopLayer::OnBackButtonClick() { PressButton<TopButtonEvents::BackButtonClick>(GetCurrentTag()); }
void CommonTopLayer::OnSettingButtonClick() { PressButton<TopButtonEvents::SettingButtonClick>(GetCurrentTag()); }
void CommonTopLayer::OnHelpButtonClick() { PressButton<TopButtonEvents::HelpButtonClick>(GetCurrentTag()); }
void CommonTopLayer::OnMapButtonClick() { PressButton<TopButtonEvents::MapButtonClick>(GetCurrentTag()); }
void CommonTopLayer::OnMenuButtonClick() { PressButton<TopButtonEvents::MenuButtonClick>(GetCurrentTag()); }
void CommonTopLayer::OnTaskButtonClick() { PressButton<TopButtonEvents::TaskButtonClick>(GetCurrentTag()); }

void CommonTopLayer::OnDestroy() {
  // A later Load may have made another layer the instance, and that one must stay registered when
  // this one goes.
  if (instance.Get() == this) instance = {};
}

// ---- TopBarHold ----------------------------------------------------------------------------------

TopBarHold* TopBarHold::Push(GameDialogBase* dialog, int state, bool immediately) {
  if (!dialog) return nullptr;
  // The hold sits on the dialog's own object, so destroying that object also ends the hold through
  // OnDestroy.
  auto* hold = dialog->gameObject()->AddComponent<TopBarHold>();
  hold->dialog = dialog;
  hold->tag = dialog->DialogName();
  hold->held = true;
  CommonTopLayer::PushState(hold->tag, state, immediately);
  // The stack marks the dialog closing before it tells of the pop; another dialog of the same name
  // closing leaves this hold alone.
  engine::Ref<TopBarHold> self = hold;
  hold->GetEventComp()->Listen<UIEvents::DialogWillPop>([self](const UIEvents::DialogWillPop& e) {
    TopBarHold* h = self.Get();
    if (!h || e.dialogName != h->tag) return;
    const GameDialogBase* d = h->dialog.Get();
    // A dialog reference that is already empty counts as closing.
    if (!d || d->IsClosing) h->Release();
  });
  return hold;
}

void TopBarHold::OnDestroy() {
  // This covers a dialog destroyed without the pop event; after an earlier release it does
  // nothing.
  Release();
  ComponentBase::OnDestroy();
}

void TopBarHold::Release() {
  // The exchange lets only the first call pop. A second pop with the same tag could take the pair
  // of another dialog with that name.
  if (!std::exchange(held, false)) return;
  CommonTopLayer::PopState(tag, false);
}
