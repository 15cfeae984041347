#pragma once

#include "screens/meta/base_shop_dialog.h"

// The shop over the current screen, left by the top bar's back button; leaving without a purchase
// may offer coins for a video.
class PopShopDialog : public BaseShopDialog<PopShopView> {
 public:
  static constexpr const char* TEMPLATE_NAME = "Pop_Shop_Dialog";
  static constexpr float COIN_OFFER_DELAY = 0.5f;
  bool isEnergyMode = false;
  void Init() override;
  void InitTopBar();
  void ExitDialog();
  void PlayExitAnim();
  void OnSceneRouted(const GameEvent& request) override;

 protected:
  void OnDialogDestroy() override;

 private:
  void PopTopBar();
  bool topBarPushed = false;
};
