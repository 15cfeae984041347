#pragma once

#include "screens/meta/base_shop_dialog.h"

// The Shop tab page; the tab bar replaces it, so it has no way out of its own.
class MainShopDialog : public BaseShopDialog<MainShopView> {
 public:
  static constexpr const char* TEMPLATE_NAME = "Main_Shop_Dialog";
  void Init() override;
  void InitTopBar();
  void OnSceneRouted(const GameEvent& request) override;
  // Auto-play buys one coin pack on each visit (a random row), waits for its end (delivered,
  // failed, timed out) and goes back to the hall.
  void DoAIStep(const std::string& command) override;

 private:
  bool autoPlayBought = false;
};
