#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/float_layer_base.h"
#include "engine/object.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

// The full-screen waiting overlay over the screens while a request is out: a spinner, an optional
// translated message and an optional close button. A floating layer above every dialog and the top
// bar, below the prompt layer; loaded on first use and reused for the run. Shows and hides are
// counted: the overlay goes when the hides catch up, or at once on a forced hide, the close button or
// a time-out.
class MainWaitingDialog : public FloatLayerBase {
 public:
  static constexpr const char* PATH = "Dialogs/Main_Waiting_Dialog";
  static constexpr int SORTING_ORDER = 9999;

  // The overlay, or none when its template could not be loaded (the caller goes on without it).
  static MainWaitingDialog* ShowWaiting(bool showAnim = true, const std::string& tid = {}, bool showClose = false);
  static void HideWaiting(bool force = false);
  static int WaitingDepth() { return waitingDepth; }
  static MainWaitingDialog* CurrentDialog() { return currentDialog.Get(); }

  void SetUp(const std::string& tid, bool showAnim, bool showClose);
  void CleanUp();
  // Hides the overlay after `sec` seconds of game time, then calls back.
  void SetTimeout(float sec, std::function<void()> callback);

  // View, wired by the template.
  engine::Ref<engine::Text> message;
  engine::Ref<engine::Button> closeBtn;
  engine::Ref<engine::GameObject> anim;
  // The card the spinner and the message stand on; shown while either shows.
  engine::Ref<engine::GameObject> card;

 protected:
  void Update() override;

 private:
  static inline int waitingDepth = 0;
  static inline engine::Ref<MainWaitingDialog> currentDialog;
  bool closeWired = false;
  std::optional<double> timeoutAt;
  std::function<void()> onTimeout;
};
