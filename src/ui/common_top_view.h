#pragma once

#include <string_view>
#include <vector>

#include "core/mono_behaviour_base.h"
#include "engine/object.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

// The older top view of the shell, kept beside the top bar that replaced it: a stack of state words
// (bit flags of the buttons it shows) and the touch switches of its buttons. No screen uses it.
class CommonTopView : public MonoBehaviourBase {
 public:
  // ---- flags of a state word ----
  static constexpr int BACK_SHOW = 1;
  static constexpr int SETTING_BTN_SHOW = 2;
  static constexpr int MAP_BTN_SHOW = 4;
  static constexpr int MONEY_SHOW = 8;
  static constexpr int SPIRIT_SHOW = 16;
  static constexpr int SHOP_BTN_DISABLED = 32;
  static constexpr int SPIRIT_BTN_DISABLED = 64;

  // ---- state words ----
  static constexpr int STATE_INIT = 0;
  static constexpr int STATE_MAIN = MONEY_SHOW | SPIRIT_SHOW | SETTING_BTN_SHOW;
  static constexpr int STATE_MAP = MONEY_SHOW | SETTING_BTN_SHOW;
  static constexpr int STATE_TASK = MONEY_SHOW | SETTING_BTN_SHOW;
  static constexpr int STATE_LEVEL_GAME = BACK_SHOW | SETTING_BTN_SHOW | MAP_BTN_SHOW | MONEY_SHOW;
  static constexpr int STATE_RESULT = MONEY_SHOW | SPIRIT_SHOW;
  static constexpr int STATE_MAIN_LOTTERY = MONEY_SHOW;
  static constexpr int STATE_LEVEL_LOTTERY = MONEY_SHOW;
  static constexpr int STATE_DAILY_CHALLENGE = BACK_SHOW | SPIRIT_SHOW | MONEY_SHOW;
  static constexpr int STATE_TOURNAMENT_RANK = BACK_SHOW | SPIRIT_SHOW | MONEY_SHOW;
  static constexpr int STATE_SHOP = BACK_SHOW | SPIRIT_SHOW | MONEY_SHOW;
  static constexpr int STATE_DAILY_CHALLENGE_GAME = BACK_SHOW | SETTING_BTN_SHOW | MONEY_SHOW;
  static constexpr int STATE_JIGSAW = BACK_SHOW;
  static constexpr int STATE_MAIN_RANK = BACK_SHOW;

  // The state stack, shared by every view (the run's one list).
  static inline std::vector<int> CommonTopStateStack;
  // The top word, 0 when the stack is empty.
  static int CurrentState();
  static void Init(int state) { PushState(state); }
  static void PushState(int state) { CommonTopStateStack.push_back(state); }
  static void ClearState() { CommonTopStateStack.clear(); }
  // Replaces the top word (or adds one to an empty stack).
  static void SwitchState(int state);
  // The top word, taken off; 0 when the stack is empty.
  static int PopState();
  // Every bit of `pos` is set in `state`.
  static bool GetFlag(int state, int pos) { return (state & pos) == pos; }

  // ---- template wiring ----
  engine::Ref<engine::Button> backButton, settingButton, taskButton, shopButton, spiritButton;
  int state = STATE_INIT;

  void Show();
  void Hide();
  // The newer top bar took these over; they stay for the templates that name them.
  void ChangeState(int /*stateFrom*/, int /*stateTo*/, bool /*immediately*/) {}
  void OnSettingButtonClick() {}
  // Whether the button's graphic receives touches.
  static void SetButtonState(engine::Button* btn, bool enabled);
  // Each button takes touches when enabled and `state` shows it (the task button is left alone).
  void SetTouchEnabled(bool enabled);
  // The named clip forward from its start (or its end when immediate), or backward from its end.
  static void PlayAnim(engine::GameObject* root, std::string_view animName, bool reverse, bool immediately);
};
