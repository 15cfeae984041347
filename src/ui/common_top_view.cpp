/*
 * Works a stack of state words and maps one word onto touch switches for the buttons. The stack is
 * static, while SetTouchEnabled reads the view's own `state` field, which the stack calls leave
 * untouched.
 */
#include "ui/common_top_view.h"

#include "core/game_utils.h"
#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"

int CommonTopView::CurrentState() { return CommonTopStateStack.empty() ? 0 : CommonTopStateStack.back(); }

void CommonTopView::SwitchState(int state) {
  if (!CommonTopStateStack.empty()) CommonTopStateStack.pop_back();
  CommonTopStateStack.push_back(state);
}

int CommonTopView::PopState() {
  if (CommonTopStateStack.empty()) return 0;
  const int top = CommonTopStateStack.back();
  CommonTopStateStack.pop_back();
  return top;
}

void CommonTopView::Show() { gameObject()->SetActive(true); }
void CommonTopView::Hide() { gameObject()->SetActive(false); }

void CommonTopView::SetButtonState(engine::Button* btn, bool enabled) {
  if (!btn) return;
  if (engine::Graphic* graphic = btn->targetGraphic()) graphic->SetRaycastTarget(enabled);
}

void CommonTopView::SetTouchEnabled(bool enabled) {
  SetButtonState(backButton.Get(), enabled && GetFlag(state, BACK_SHOW));
  SetButtonState(settingButton.Get(), enabled && GetFlag(state, SETTING_BTN_SHOW));
  // The shop has no show bit, so it is open unless its disabled bit is set. With `enabled` true
  // and STATE_MAIN (8 + 16 + 2 = 26), settings, shop and spirit take touches and back does not.
  SetButtonState(shopButton.Get(), enabled && !GetFlag(state, SHOP_BTN_DISABLED));
  SetButtonState(spiritButton.Get(), enabled && GetFlag(state, SPIRIT_SHOW) && !GetFlag(state, SPIRIT_BTN_DISABLED));
}

void CommonTopView::PlayAnim(engine::GameObject* root, std::string_view animName, bool reverse, bool immediately) {
  GameUtils::PlayAnim(root, animName, reverse, immediately);
}
