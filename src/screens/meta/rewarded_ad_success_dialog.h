#pragma once

#include <functional>

#include "core/dialog_view_base.h"
#include "core/game_dialog_base.h"
#include "engine/object.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

class RewardedAdSuccessView : public DialogViewBase {
 public:
  engine::Ref<engine::Button> closeButton;
  engine::Ref<engine::Button> collectButton;
  engine::Ref<engine::Text> coinNumText;
};

// Shows the coins a video watched from a puzzle screen has earned; collecting (either button or
// the back key) closes it and hands over to the caller, who flies the coins.
class RewardedAdSuccessDialog : public GameDialogBase, public IViewController {
 public:
  static constexpr const char* TEMPLATE_NAME = "Rewarded_Ad_Success_Dialog";

  void Init(int coin, std::function<void()> onCollect);
  void InitTopBar();
  void DoCollect();
  void OnCloseButtonClick();
  void OnCollectButtonClick();

  void OnBackKey() override;
  void SetView(ViewBase* v) override;
  void OnSceneRouted(const GameEvent& request) override;

  RewardedAdSuccessView* SuccessView() const { return _successView.Get(); }

  std::function<void()> onCollect;

 private:
  engine::Ref<RewardedAdSuccessView> _successView;
  bool wired = false;
  bool collected = false;
};
