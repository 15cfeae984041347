#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/shift_dir.h"
#include "core/game_dialog_base.h"
#include "core/singleton.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/task.h"
#include "engine/tween/tween.h"

namespace engine {
class Canvas;
class Image;
class RectTransform;
class Transform;
}  // namespace engine

// The dialog stack. Every screen is a dialog: a template instance ("Dialogs/" + name) with a
// GameDialogBase component, created under the content parent. The dialog at stack index i has
// sorting order (i + 1) * 100; the black mask sits 50 below the topmost dialog that wants it (never
// behind the bottom one); the touch blocker sits 1 below the top dialog at rest and above every
// dialog that is opening or closing. Floating layers sit at fixed orders under the overlay parent.
//
// The manager builds its own canvases when it wakes: a root canvas, the safe-area rectangle that
// parents the dialogs and layers, the black mask and the touch blocker (full screen).
//
// Lifetime: pop completions are called from the closing dialog's delayed call, so a completion of a
// dialog destroyed early (by a clear) is never called.
class UIManager : public Singleton<UIManager> {
 public:
  static constexpr int ORDER_GAP = 100;
  static constexpr int ORDER_BASE_NORMAL = 100;
  static constexpr int ORDER_RANGE = 20;
  static constexpr int SCENE_ORDER_BASE = 0;
  static constexpr int ORDER_BASE_OVERLAY = 10000;
  static constexpr int FLOAT_TAB_NAVIGATION = 140;
  static constexpr int FLOAT_ORDER_DIALOG_TOP = 9999;
  static constexpr int FLOAT_ORDER_PROMPT_TOP = 10001;
  static constexpr int FLOAT_ORDER_OVERLAY_TOP = 20000;
  static constexpr int SHADES_ORDER = 24900;
  static constexpr int CURTAIN_ORDER = 25000;
  static constexpr int FLOAT_ORDER_ALL_UI_TOP = 30000;
  static constexpr float ORIGIN_MASK_OPACITY = 0.7f;
  static constexpr float MASK_FADE_IN_DURATION = 0.2f;

  // Takes (or adds) the dialog's component on a fresh instance.
  using DialogFactory = std::function<GameDialogBase*(engine::GameObject* instance)>;
  template <class T>
  static DialogFactory FactoryOf() {
    return [](engine::GameObject* o) -> GameDialogBase* {
      if (T* existing = o->GetComponent<T>()) return existing;
      return o->AddComponent<T>();
    };
  }

  // ---- the stack ----
  // The switch: slides the stack out (dir not None), clears it when asked, pushes, slides the new
  // dialog in. None when the template is missing.
  template <class T>
  T* PushDialog(const std::string& name, ShiftDir dir = ShiftDir::None, bool clearOther = false,
                bool clearWithAnim = false) {
    return dynamic_cast<T*>(PushDialogSwitch(name, FactoryOf<T>(), dir, clearOther, clearWithAnim));
  }
  GameDialogBase* PushDialog(const std::string& name, const DialogFactory& factory);
  // Loads the template in the background; the completion gets the dialog (not called when the
  // template is missing or the manager is gone). A task of the manager.
  template <class T>
  engine::TaskHandle PushDialogAsync(const std::string& name, std::function<void(T*)> completion) {
    return StartCoroutine(PushDialogAsyncTask(name, FactoryOf<T>(), [completion](GameDialogBase* d) {
      if (completion) completion(dynamic_cast<T*>(d));
    }));
  }
  void PopDialog(GameDialogBase* dialog, std::function<void()> completion = nullptr, ShiftDir dir = ShiftDir::None);
  void ClearDialogsTillLevel(int level, bool withAnim);
  void ClearAllDialogs(bool withAnim);
  // `offset` places below the top (0 = the top); none outside the stack.
  GameDialogBase* GetTop(int offset = 0) const;
  const std::vector<engine::Ref<GameDialogBase>>& dialogs() const { return _dialogs; }
  int DialogCount() const { return static_cast<int>(_dialogs.size()); }

  // Starts a background load of each template, one a frame, then runs the completion.
  engine::TaskHandle PreloadDilaog(std::vector<std::string> names, std::function<void()> completion = nullptr);
  // A floating layer from the full template path, at `order` when it has a FloatLayerBase.
  engine::GameObject* LoadFloatLayer(const std::string& path, int order);

  // ---- geometry ----
  // The root canvas size in canvas units; the canvas size has the safe-area cut-off taken off.
  engine::Vector2 GetScreenSize() const;
  engine::Vector2 GetCanvasSize() const;
  float cutoff() const { return _cutoff; }

  void Show();
  void Hide();
  // True between Hide() and Show(): the dialogs are off screen and answer no key or tap.
  bool IsHidden() const;

  // ---- mask and blocker ----
  void SetTouchBlockerOrder(int order);
  void ResetOrder();
  void OnClickMask();
  // Whether the mask lies above `dialog`: a dialog higher on the stack takes it. What dims the
  // screen behind such a dialog is dimmed again by the mask, so it keeps its own shade off.
  bool IsUnderMask(const GameDialogBase* dialog) const;

  engine::Canvas* rootCanvas() const { return _rootCanvas.Get(); }
  engine::Transform* contentTrans() const { return _contentTrans.Get(); }
  engine::Transform* overlayTrans() const { return _overlayTrans.Get(); }
  engine::RectTransform* safeAreaRect() const { return _safeArea.Get(); }
  engine::Canvas* blackMask() const { return _blackMask.Get(); }
  engine::Image* blackMaskImage() const { return _blackMaskImage.Get(); }
  engine::Canvas* touchBlocker() const { return _touchBlocker.Get(); }
  float blackMaskOpacity() const { return _blackMaskOpacity; }
  bool blackMaskVisible() const { return _blackMaskVisible; }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  GameDialogBase* PushDialogSwitch(const std::string& name, const DialogFactory& factory, ShiftDir dir, bool clearOther,
                                   bool clearWithAnim);
  GameDialogBase* LoadDialog(const std::string& name, const DialogFactory& factory);
  engine::Task PushDialogAsyncTask(std::string name, DialogFactory factory,
                                   std::function<void(GameDialogBase*)> completion);
  engine::Task PreloadTask(std::vector<std::string> names, std::function<void()> completion);
  void AppendDialog(GameDialogBase* dialog);
  // The transition of a dialog is over: the blocker goes to rest once no dialog opens or closes.
  void EndTransition(GameDialogBase* dialog);
  bool AnyTransition() const;
  void RaiseMask(std::optional<int> order = std::nullopt);
  void LowerMask(float duration);
  // The mask's order: under the topmost dialog that does not ignore it; 0 for none.
  int MaskOrder() const;
  void ApplySafeArea();
  void BuildScene();
  void PruneDialogs();

  std::vector<engine::Ref<GameDialogBase>> _dialogs;
  // Dialogs whose open or close is under way (blocker held up for them).
  std::vector<engine::Ref<GameDialogBase>> _transitions;
  engine::Ref<engine::Canvas> _rootCanvas;
  engine::Ref<engine::RectTransform> _safeArea;
  engine::Ref<engine::Transform> _contentTrans;
  engine::Ref<engine::Transform> _overlayTrans;
  engine::Ref<engine::Canvas> _blackMask;
  engine::Ref<engine::Image> _blackMaskImage;
  engine::Ref<engine::Canvas> _touchBlocker;
  engine::Tween _maskTween;
  float _blackMaskOpacity = ORIGIN_MASK_OPACITY;
  bool _blackMaskVisible = false;
  float _cutoff = 0.0f;
};
