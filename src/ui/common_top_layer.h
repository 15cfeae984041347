#pragma once

#include <string>
#include <vector>

#include "core/component_base.h"
#include "core/float_layer_base.h"
#include "engine/object.h"
#include "engine/tween/tween.h"
#include "ui/top_flags.h"

class GameDialogBase;

namespace engine {
class Button;
class CanvasGroup;
class RectTransform;
}  // namespace engine

// One of the top bar's button slots (back, settings, help, map). Showing grows the slot's width from 0
// to WIDTH, so the row's layout moves its neighbours, and either slides the button down into place or
// scales the slot up; hiding is the reverse and deactivates the slot at the end.
class ButtonSlotView : public ComponentBase {
 public:
  static constexpr float WIDTH = 80.0f;
  static constexpr float MAX_OFFSET = 110.0f;
  static constexpr float DURATION = 0.25f;

  engine::Ref<engine::Button> button;

  // `onlyState`: only the shown flag changes (the look stays, for the layer's hide clip).
  void Show(bool immediately, bool force, bool onlyState, bool withShift, bool withScale);
  void Hide(bool immediately, bool force, bool onlyState, bool withShift, bool withScale);
  void SetProgress(float p, bool withShift, bool withScale);
  float GetProgress() const { return progress; }
  bool IsShowing() const { return isShowing; }

 protected:
  void Awake() override;

 private:
  void DoShow(bool immediately, bool onlyState, bool withShift, bool withScale);
  void DoHide(bool immediately, bool onlyState, bool withShift, bool withScale);
  void TweenTo(float to, bool withShift, bool withScale, bool deactivateAtEnd);

  engine::Tween tween;
  bool isShowing = false;
  float progress = 1.0f;
  engine::Ref<engine::RectTransform> rectTrans;
  engine::Ref<engine::CanvasGroup> canvasGroup;
};

// The coin or energy slot of the top bar: slides down from MAX_OFFSET above and fades in, or back out.
class AssetSlotView : public ComponentBase {
 public:
  static constexpr float MAX_OFFSET = 110.0f;
  static constexpr float DURATION = 0.25f;

  engine::Ref<engine::Button> button;

  void Show(bool immediately, bool force, bool onlyState);
  void Hide(bool immediately, bool force, bool onlyState);
  void SetProgress(float p);
  float GetProgress() const { return progress; }
  bool IsShowing() const { return isShowing; }

 protected:
  void Awake() override;

 private:
  void TweenTo(float to, bool deactivateAtEnd);

  engine::Tween tween;
  bool isShowing = false;
  float progress = 1.0f;
  engine::Ref<engine::RectTransform> rectTrans;
  engine::Ref<engine::CanvasGroup> canvasGroup;
};

// The top bar: a floating layer over the dialog stack with the back, settings, help and map buttons and
// the coin and energy displays. What it shows is the state word (TopFlags) of the top (tag, state) pair
// of its stack: full-screen dialogs replace the stack, pop-ups push a pair and pop it with their tag.
// A button press plays "click" and sends its TopButtonEvents event with the top tag.
//
// While the state is 0 nothing in the bar takes a press, so a tap meant for a pop-up below never reaches
// a hidden button.
class CommonTopLayer : public FloatLayerBase {
 public:
  static constexpr const char* PATH = "Dialogs/Common_Top_Layer";
  static constexpr int SORTING_ORDER = 9998;

  // ---- static operations: nothing (false, "") while the layer is not loaded ----
  static void Load();
  static CommonTopLayer* Instance() { return instance.Get(); }
  static void SwitchState(const std::string& tag, int state, bool immediately = false);
  static void PushState(const std::string& tag, int state, bool immediately = false);
  static void PopState(const std::string& tag, bool immediately = false);
  static void Show(bool immediately, bool force);
  static void Hide(bool immediately, bool force);
  static bool IsShowing();
  static void ResetOrder(int order);

  // ---- template wiring ----
  engine::Ref<ButtonSlotView> backSlot, settingSlot, helpSlot, mapSlot;
  engine::Ref<AssetSlotView> moneySlot, energySlot;

  void Init();
  void DoSwitchState(const std::string& tag, int state, bool immediately, bool force);
  void DoPushState(const std::string& tag, int state, bool immediately, bool force);
  void DoPopState(const std::string& tag, bool immediately, bool force);
  int GetCurrentState() const { return stateStack.empty() ? 0 : stateStack.back(); }
  std::string GetCurrentTag() const { return tagStack.empty() ? std::string() : tagStack.back(); }
  std::string Dump() const;

  // Whether the button slots slide (buttons only added at the back end of the row) or scale.
  static bool CanUseShiftAnim(int from, int to);

  void OnBackButtonClick();
  void OnSettingButtonClick();
  void OnHelpButtonClick();
  void OnMapButtonClick();
  void OnMenuButtonClick();
  void OnTaskButtonClick();

 protected:
  void OnDestroy() override;

 private:
  void DoStateAnim(int from, int to, bool immediately, bool force);
  void DoButtonAnim(int from, int to, bool immediately, bool force, bool onlyState);
  static void DoAssetAnim(AssetSlotView* slot, int from, int to, int showIndex, int disableIndex, bool immediately,
                          bool force, bool onlyState);
  void ShowLayer(bool immediately, bool force);
  void HideLayer(bool immediately, bool force);

  static inline engine::Ref<CommonTopLayer> instance;
  std::vector<int> stateStack;
  std::vector<std::string> tagStack;
  std::vector<engine::Ref<ButtonSlotView>> buttonSlots;
  bool isShowing = false;
};

// A pop-up's hold on the top bar: the state goes on under the dialog's name when the hold is made and
// comes off as that dialog starts to close, however it closes, or when it goes without closing (a
// cleared stack). For the pop-ups that must keep the bar below them out of reach.
class TopBarHold final : public ComponentBase {
 public:
  static TopBarHold* Push(GameDialogBase* dialog, int state, bool immediately = false);
  bool IsHeld() const { return held; }

 protected:
  void OnDestroy() override;

 private:
  void Release();

  engine::Ref<GameDialogBase> dialog;
  std::string tag;
  bool held = false;
};
