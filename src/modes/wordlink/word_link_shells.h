#pragma once

#include "screens/base/base_how_to_play_dialog.h"
#include "screens/base/base_map_dialog.h"
#include "screens/base/base_settlement_dialog.h"

// The Cross and Connect modes' level-clear, level-map and how-to-play screens: the generic screens
// bound to each mode's template. Their levels cost no energy: the level-clear screen's continue
// pops it and enters the next level of the mode.

class BaseCrossSettlementView : public BaseSettlementView {};
class MainCrossSettlementView : public BaseCrossSettlementView {};

// "Main_Cross_Settlement_Dialog".
class MainCrossSettlementDialog : public BaseSettlementDialog<MainCrossSettlementView> {
 public:
  static constexpr const char* TEMPLATE_NAME = "Main_Cross_Settlement_Dialog";

  void OnContinueButtonClick() override;
};

class BaseConnectSettlementView : public BaseSettlementView {};
class MainConnectSettlementView : public BaseConnectSettlementView {};

// "Main_Connect_Settlement_Dialog".
class MainConnectSettlementDialog : public BaseSettlementDialog<MainConnectSettlementView> {
 public:
  static constexpr const char* TEMPLATE_NAME = "Main_Connect_Settlement_Dialog";

  void OnContinueButtonClick() override;
};

class MainCrossMapView : public BaseMapView {};

// "Main_Cross_Map_Dialog".
class MainCrossMapDialog : public BaseMapDialog<MainCrossMapView> {
 public:
  static constexpr const char* TEMPLATE_NAME = "Main_Cross_Map_Dialog";
};

class MainConnectMapView : public BaseMapView {};

// "Main_Connect_Map_Dialog".
class MainConnectMapDialog : public BaseMapDialog<MainConnectMapView> {
 public:
  static constexpr const char* TEMPLATE_NAME = "Main_Connect_Map_Dialog";
};

class MainCrossHowToPlayView : public BaseHowToPlayView {};

// "Main_Cross_How_To_Play_Dialog".
class MainCrossHowToPlayDialog : public BaseHowToPlayDialog<MainCrossHowToPlayView> {
 public:
  static constexpr const char* TEMPLATE_NAME = "Main_Cross_How_To_Play_Dialog";
};

class MainConnectHowToPlayView : public BaseHowToPlayView {};

// "Main_Connect_How_To_Play_Dialog".
class MainConnectHowToPlayDialog : public BaseHowToPlayDialog<MainConnectHowToPlayView> {
 public:
  static constexpr const char* TEMPLATE_NAME = "Main_Connect_How_To_Play_Dialog";
};
