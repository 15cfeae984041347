#pragma once

#include <any>
#include <functional>
#include <string>
#include <vector>

#include "core/component_base.h"
#include "core/shift_dir.h"
#include "core/dialog_view_base.h"
#include "core/ui_order_attachable.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/task.h"
#include "engine/tween/tween.h"

class GameEvent;

namespace engine {
class Canvas;
class GraphicRaycaster;
}  // namespace engine

// The base of every dialog on the dialog stack (UIManager): the hooks the stack calls and the
// default open, close, slide and sound behaviour.
//
// Templates add the view holder and the clip player before the dialog component: the dialog picks
// its view and clips up when it wakes, which is when it is added to an active object.
//
// Lifetime: the open and close completions and the destroy after the close clip are delayed calls
// owned by the dialog, so they end with it (a clear that destroys it at once drops them).
class GameDialogBase : public ComponentBase, public IUIOrderAttachable {
 public:
  using Completion = std::function<void()>;
  // Plays a sound effect by name (the audio manager installs it); none plays nothing.
  using SoundPlayer = std::function<bool(const std::string& sound, float volume)>;
  static void SetSoundPlayer(SoundPlayer player);

  static constexpr float SHIFT_DURATION = 0.25f;
  // How long, after its open clip, a pop-up that opens by itself still takes no tap: a tap the
  // player aimed at the screen below as it came up is already on its way and cannot be for it.
  static constexpr float UNBIDDEN_TAP_GRACE = 0.5f;
  // The time such a pop-up (or a layer of the same kind outside the stack) holds taps off.
  static constexpr float UnbiddenTapHold(float openClipLength) {
    return (openClipLength > 0.0f ? openClipLength : 0.0f) + UNBIDDEN_TAP_GRACE;
  }

  // ---- identity and state (the flags are owned by the stack) ----
  const std::string& DialogName() const { return dialogName; }
  void SetDialogName(std::string name) { dialogName = std::move(name); }
  bool IsOpening = false;
  bool IsClosing = false;
  bool IsWaitClosing = false;
  // The longest time input stays blocked while the dialog opens.
  float maxTouchBlockDuration = 0.5f;

  // Sliding in or out (ShiftIn / ShiftOut under way).
  bool IsShifting() const { return shiftTween.IsActive(); }

  DialogViewBase* view() const { return _view.Get(); }
  engine::Canvas* Canvas() const { return _canvas.Get(); }
  engine::GraphicRaycaster* raycaster() const { return _raycaster.Get(); }
  bool IsTouchEnabled() const;
  const std::string& OpenAnimationName() const;
  const std::string& CloseAnimationName() const;

  // ---- order ----
  int SortingOrder() const override;
  // Switches the canvas to its own sorting; a changed order refreshes the nested UIOrders.
  void SetSortingOrder(int order);
  void SetSortingLayer(int layerId);

  // ---- hooks, with their defaults ----
  virtual void Initialize(const std::vector<std::any>& args) {}
  // Scene routing calls this right after it pushed the dialog, with the request that opened it; a
  // screen casts it to the request types it is opened by and runs its own Init from their fields.
  virtual void OnSceneRouted(const GameEvent& request) {}
  // Enabling is refused while the dialog closes; disabling always works.
  virtual void SetTouchEnabled(bool enabled);
  virtual void OnTouchEnabled(bool enabled) {}
  virtual bool IsIgnoreBlackBG() const { return false; }
  virtual bool IsFullScreen() const { return false; }
  virtual bool CloseByMask() const { return false; }
  // A pop-up the game raises on its own (a reward, a question, a daily gift) over a screen the player
  // is tapping. It stays opening, under the touch blocker, for UnbiddenTapHold of its open clip.
  virtual bool OpensByItself() const { return false; }
  virtual float BlackMaskOpacity() const { return 0.7f; }
  virtual void OnPush() { PlayPushSound(); }
  virtual void OnPop() { PlayPopSound(); }
  // Slides from the offset of `dir` to (0, 0) / from (0, 0) to the negated offset, over 0.25 s.
  virtual void ShiftIn(ShiftDir dir);
  virtual void ShiftOut(ShiftDir dir);
  virtual void OnLoseTop() {}
  virtual void OnBecomeTop() {}
  virtual void PlayPopSound();
  virtual void PlayPushSound();
  virtual void OnBackKey() {}
  virtual void OnAppearFinished() {}
  virtual void OnDisappearFinished() {}
  // Activates the dialog and plays its open clip; the completion runs after
  // min(maxTouchBlockDuration, clip length), at once without a clip, and for a dialog that opens by
  // itself after UnbiddenTapHold(clip length). Returns the clip length.
  virtual float ShowWithAnimation(Completion completion);
  // Plays the close clip; the completion runs after its length (at once without one) and the object
  // is destroyed once the clip has played. An open completion still pending is dropped: the dialog
  // never finishes an open it is already closing from. Returns the close clip length.
  virtual float HideWithAnimation(Completion completion);
  virtual void OnClose() { CloseDialog(); }
  virtual void DoAIStep(const std::string& command) {}
  // The dialog's object is being destroyed (not called while the application quits).
  virtual void OnDialogDestroy() {}

  // Pops this dialog from the stack, no completion and no slide.
  void CloseDialog();
  // Plays the sound effect at volume 1 (the volume argument is not used).
  void PlaySound(const std::string& sound, float volume = 1.0f);

  // The T component on the view's object, added and handed the view when missing.
  template <class T>
  T* Make();

 protected:
  void Awake() override;
  void OnDestroy() override;
  void OnApplicationQuit() override { isQuit = true; }

  std::string dialogName;
  bool isQuit = false;
  engine::Tween shiftTween;

 private:
  // The start of a slide in (0, 0 for NoShift): a screen's size away.
  static engine::Vector2 ShiftOffset(ShiftDir dir);
  void Shift(engine::Vector2 from, engine::Vector2 to);

  engine::Ref<DialogViewBase> _view;
  engine::TaskHandle _openCompletion;
  engine::Ref<engine::GraphicRaycaster> _raycaster;
  engine::Ref<engine::Canvas> _canvas;
};

template <class T>
T* GameDialogBase::Make() {
  DialogViewBase* v = view();
  if (!v) return nullptr;
  if (T* existing = v->gameObject()->GetComponent<T>()) return existing;
  T* made = v->gameObject()->AddComponent<T>();
  if (auto* controller = dynamic_cast<IViewController*>(made)) controller->SetView(v);
  return made;
}
