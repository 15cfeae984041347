#pragma once

#include <functional>
#include <string>

#include "core/dialog_view_base.h"
#include "core/game_dialog_base.h"
#include "engine/object.h"

namespace engine {
class Button;
}

class RateUsView : public DialogViewBase {
 public:
  engine::Ref<engine::Button> rateButton;
  engine::Ref<engine::Button> closeButton;
};

// The prompt to rate the game in its store. Rating saves the player's choice first and opens the
// store page once the prompt has gone; "later", the back key and the auto-play step only close it.
// It ignores touches from the moment it starts to close, and closes once.
class RateUsDialog : public GameDialogBase, public IViewController {
 public:
  static constexpr const char* TEMPLATE_NAME = "Rate_Us_Dialog";

  void SetView(ViewBase* view) override;
  void OnSceneRouted(const GameEvent& request) override;

  void Init();
  void OnRateButtonClick();
  void OnLaterButtonClick();
  void CloseWithAnim(std::function<void()> onComplete);
  // Raised by the level clear; opened from the settings it is held just the same, which also keeps a
  // double tap on the settings' rate button from answering it.
  bool OpensByItself() const override { return true; }
  void OnBackKey() override { CloseWithAnim(nullptr); }
  void DoAIStep(const std::string& cmd) override { CloseWithAnim(nullptr); }

  RateUsView* rateView() const { return view_.Get(); }

 private:
  engine::Ref<RateUsView> view_;
  bool closeRequested = false;
};
