#pragma once

#include <functional>
#include <string>

#include "core/dialog_view_base.h"
#include "core/game_dialog_base.h"
#include "engine/object.h"

namespace engine {
class Button;
class RectTransform;
class Text;
}  // namespace engine
class AdsWaitingButtonView;

class RewardedAdToEnergyView : public DialogViewBase {
 public:
  engine::Ref<engine::Button> closeButton;
  engine::Ref<engine::Button> watchButton;
  engine::Ref<AdsWaitingButtonView> watchWaiting;
  engine::Ref<engine::Text> energyText;
  engine::Ref<engine::RectTransform> energyFlyFrom;
  // Its child "Text" shows the coin price.
  engine::Ref<engine::Button> buyButton;
};

// The offer of LightningWatchAdsCount energy for one rewarded video, or for EnergyCoin coins.
//
// The energy is granted the moment it is earned (the video's reward, the coins paid) and only then
// shown flying: a popup closed or a game killed mid-flight never loses it.
class RewardedAdToEnergyDialog : public GameDialogBase, public IViewController {
 public:
  static constexpr const char* TEMPLATE_NAME = "Rewarded_Ad_To_Energy_Dialog";
  static constexpr double WATCH_LOCK_SECONDS = 1.0;
  static constexpr float ICON_DELAY = 0.1f;
  static constexpr float ICON_FLY_TIME = 0.5f;

  void Init(std::string from, std::function<void()> onWaitEnergyAnim, std::function<void()> onGetEnergy);
  void InitTopBar();
  void ExitDialog(std::function<void()> onClose);
  void OnCloseButtonClick();
  void OnWatchAdsButtonClick();
  void OnBuyButtonClick();

  bool CloseByMask() const override { return closeByMask; }
  void OnBackKey() override { ExitDialog(nullptr); }
  // Auto-play takes the video: the energy it grants lets the level gate that asked go on, where a
  // close would leave auto-play stopped at the gate.
  void DoAIStep(const std::string& cmd) override { OnWatchAdsButtonClick(); }
  void SetView(ViewBase* v) override;
  void OnSceneRouted(const GameEvent& request) override;

  RewardedAdToEnergyView* EnergyView() const { return _energyView.Get(); }

  bool closeByMask = true;
  int needCoin = 200;
  int energy = 0;
  std::function<void()> onWaitEnergyAnim;
  std::function<void()> onGetEnergy;
  std::string fromPlace;

 private:
  // Adds `count` energy under `reason` at once, then flies that many icons from the popup to the
  // energy display; the last landing (at once when nothing flies) tells the caller.
  void GrantAndFlyEnergy(int count, const std::string& reason);
  // Adds `count` energy under `reason` and saves it; what GrantAndFlyEnergy does before the flight,
  // and all that happens when the popup closed while the video played.
  static void GrantEnergy(int count, const std::string& reason);
  void LockTouch();

  engine::Ref<RewardedAdToEnergyView> _energyView;
  bool wired = false;
};
