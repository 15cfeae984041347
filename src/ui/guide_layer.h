#pragma once

#include <functional>
#include <string>

#include "core/float_layer_base.h"
#include "engine/object.h"
#include "engine/tween/tween.h"

namespace engine {
class Button;
class CanvasGroup;
class GameObject;
class Text;
}  // namespace engine
class AreaMask;
class DynamicMask;

// The tutorial overlay: a floating layer above every dialog with the darkening mask and its hole,
// the lifted-objects backdrop, a pointing hand, a message box, a continue button and a full-screen
// touch area. Driven through a static facade that does nothing before Load. The overlay counts as
// showing while its root is active.
class GuideLayer final : public FloatLayerBase {
 public:
  using Callback = std::function<void()>;

  static constexpr const char* PATH = "Dialogs/Guide_Layer";
  static constexpr int SORTING_ORDER = 20000;

  static void Load();
  static GuideLayer* Instance() { return instance.Get(); }
  static bool IsShowing();
  static DynamicMask* GetDynamicMask();
  static AreaMask* GetAreaMask();
  static void Show();
  static void Hide();
  static void HideAll();
  static void HideMask();
  static void ShowMsgBox(float x, float y, const std::string& text);
  static void HideMsgBox();
  static void ShowGuideHand(float x, float y, float rotation, bool flipX);
  static void HideGuideHand();
  static void ShowContinueButton(float x, float y, const std::string& text, Callback onClick);
  static void HideContinueButton();
  static void ShowTouchArea(Callback onClick);
  static void HideTouchArea();
  static void SetAlpha(float alpha);
  static void FadeTo(float endValue, float duration, Callback onComplete);
  static void ResetOrder(int order);

  // Hides every part (no callers but the loading).
  void Init();

  // View, wired by the template.
  engine::Ref<engine::GameObject> rootGo;
  engine::Ref<engine::CanvasGroup> canvasGroup;
  engine::Ref<DynamicMask> dynamicMask;
  engine::Ref<AreaMask> areaMask;
  engine::Ref<engine::GameObject> objsRoot;
  engine::Ref<engine::GameObject> msgBox;
  engine::Ref<engine::Text> msgText;
  engine::Ref<engine::Button> touchArea;
  engine::Ref<engine::Button> continueButton;
  engine::Ref<engine::Text> continueButtonText;
  engine::Ref<engine::GameObject> guideHandGo;

 private:
  void DoSetAlpha(float value);
  void DoFadeTo(float endValue, float duration, Callback onComplete);

  static inline engine::Ref<GuideLayer> instance;
  engine::Tween tween;
  float alpha = 1.0f;
};
