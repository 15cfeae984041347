#pragma once

#include "core/dialog_view_base.h"
#include "core/game_view_dialog_base.h"
#include "engine/object.h"

namespace engine {
class Button;
class RectTransform;
class Text;
}  // namespace engine
class AdsWaitingButtonView;

class RewardedAdToCoinView : public DialogViewBase {
 public:
  engine::Ref<engine::Button> closeButton;
  engine::Ref<engine::Button> watchButton;
  engine::Ref<AdsWaitingButtonView> watchWaiting;
  engine::Ref<engine::RectTransform> coinFlyFrom;
  engine::Ref<engine::Text> coinText;
};

// The offer of LevelRvCoin coins for one rewarded video.
class RewardedAdToCoinDialog : public GameViewDialogBase<RewardedAdToCoinView> {
 public:
  static constexpr const char* TEMPLATE_NAME = "Rewarded_Ad_To_Coin_Dialog";
  // Touches and mask taps stay off this long after the watch button.
  static constexpr double WATCH_LOCK_SECONDS = 1.0;

  void Init();
  void InitTopBar();
  void ExitDialog();
  void OnCloseButtonClick();
  void OnWatchAdsButtonClick();

  bool CloseByMask() const override { return closeByMask; }
  void OnBackKey() override { ExitDialog(); }
  void OnSceneRouted(const GameEvent& request) override;

  bool closeByMask = true;
  int coin = 0;

 private:
  bool wired = false;
};
