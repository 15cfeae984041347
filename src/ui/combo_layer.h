#pragma once

#include <functional>

#include "core/float_layer_base.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/task.h"

namespace engine {
class Button;
class GameObject;
class Text;
class Transform;
}  // namespace engine

// The floating layer of a word-link level's combo points: the widget with the total and its icon,
// a drawer that slides out beside it, and a root under which combo elements fly into (or out of)
// the icon. Driven through static operations that do nothing before Load.
//
// Callbacks: onFlyEnd(i) runs once per element that flew, onComplete once after the last flight
// has ended (at once when the pool gave no element at all); a repeat of 0 calls neither. Pending
// clip ends are delayed calls of the layer and die with it.
class ComboLayer final : public FloatLayerBase {
 public:
  using OnFlyEnd = std::function<void(int index)>;
  using Callback = std::function<void()>;

  static constexpr const char* PATH = "Dialogs/Combo_Layer";
  static constexpr int SORTING_ORDER = 9999;
  static constexpr float FLY_DURATION = 0.7f;
  static constexpr float FLY_STAGGER = 0.05f;
  static constexpr float ICON_SCALE = 0.36f;
  static constexpr float RECYCLE_DELAY = 1.0f;

  static void Load();
  static ComboLayer* Instance() { return instance.Get(); }
  static void ResetOrder(int order);
  static void Show(bool immediately, bool force);
  static void Hide(bool immediately, bool force);
  static void PullOut(bool immediately, bool force);
  static void PushIn(bool immediately, bool force);
  static void SetComboNum(int num);
  static engine::Vector3 GetComboIconPosition();
  static void PlayFlyComboAnim(engine::Vector3 from, float fromScale, OnFlyEnd onFlyEnd, Callback onComplete,
                               int repeat);
  static void PlayCollectComboAnim(engine::Vector3 to, float toScale, OnFlyEnd onFlyEnd, Callback onComplete,
                                   int repeat);

  bool IsShowing() const { return isShowing; }
  bool IsPullOut() const { return isPullOut; }

  // View, wired by the template.
  engine::Ref<engine::GameObject> comboGo;
  engine::Ref<engine::GameObject> comboDrawerGo;
  engine::Ref<engine::Text> comboText;
  engine::Ref<engine::Transform> comboIconTrans;
  engine::Ref<engine::Button> comboButton;
  engine::Ref<engine::Transform> flyRoot;

 private:
  void Init();
  void DoShow(bool immediately, bool force);
  void DoHide(bool immediately, bool force);
  void DoPullOut(bool immediately, bool force);
  void DoPushIn(bool immediately, bool force);
  void OnComboButtonClick();
  bool WidgetReady() const;
  void Fly(bool inward, engine::Vector3 point, float scale, OnFlyEnd onFlyEnd, Callback onComplete, int repeat);

  static inline engine::Ref<ComboLayer> instance;
  bool isShowing = false;
  bool isPullOut = false;
  engine::TaskHandle widgetStep;
  engine::TaskHandle drawerStep;
};
