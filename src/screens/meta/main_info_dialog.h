/*
 * Declares the Info page as two parts: a view that holds references into the built tree, and a
 * dialog that fills them from user data, account and runtime. Init runs the steps in order, with
 * InitViewModel before RefreshView because the second prints what the first worked out. After that
 * the narrower refresh methods are called one by one as events report a change.
 */
#pragma once

#include "core/dialog_view_base.h"
#include "core/game_view_dialog_base.h"
#include "engine/object.h"

namespace engine {
class Button;
class GameObject;
class Image;
class RectTransform;
class Text;
}  // namespace engine

class MainInfoView : public DialogViewBase {
 public:
  engine::Ref<engine::Image> headIconImage;
  engine::Ref<engine::Text> nicknameText, userIdText;
  engine::Ref<engine::GameObject> redPointGo;
  engine::Ref<engine::Button> editButton;
  // Statistics slots of the dormant modes: this page leaves them as the template has them.
  engine::Ref<engine::Text> comboNumText, crossLevelText, connectLevelText, spellLevelText;
  engine::Ref<engine::RectTransform> gameDataTrans;
  engine::Ref<engine::GameObject> comboItemGo, comboItemSplitLineGo;
  engine::Ref<engine::Text> stackLevelText;
  engine::Ref<engine::Button> noAdsButton;
  // A pair of which one is shown: the first once ads are removed forever, the second until then.
  engine::Ref<engine::GameObject> noAdsOnGo, noAdsOffGo;
  engine::Ref<engine::GameObject> balanceRoot;
  engine::Ref<engine::Button> ruleButton;
  engine::Ref<engine::Text> balanceText;
  engine::Ref<engine::Button> cashOutWithPaypalButton, cashOutWithAmazonButton, transactionsButton;
  // The first two trade places while a balance request is running.
  engine::Ref<engine::GameObject> balanceGo, waitingGo, amazonEffects;
};

// The Info tab: the profile header, the Stack level, the remove-ads entry and the cash panel.
class MainInfoDialog : public GameViewDialogBase<MainInfoView> {
 public:
  static constexpr const char* TEMPLATE_NAME = "Main_Info_Dialog";

  struct ViewModel {
    // Kept between 1 and the highest Stack level by InitViewModel.
    int wordStackLevel = 1;
  };

  void OnSceneRouted(const GameEvent& request) override;

  void Init();
  void InitTopBar();
  void InitViewModel();
  void RefreshView();
  void RefreshUserInfo();
  void ListenUserInfoChanged();
  void RefreshBalanceUI();
  void RefreshTransactionRecords();
  void InitButtons();
  void RefreshNickname();
  void RefreshProfilePhoto();
  void RefreshUID();
  void RefreshRedPoint();
  void RefreshNoAds();
  void UpdateBalance(int cent);
  void UpdateTransactionRecords();
  void InitComboItem() {}

  void OnEditButtonClick();
  void OnNoAdsButtonClick();
  void OnCashOutWithPaypalButtonClick();
  void GoPaypal();
  void OnCashOutWithAmazonButtonClick();
  void OnTransactionsButtonClick();
  void OnRuleButtonClick();

  ViewModel viewModel;
  bool refreshing = false;
  // In cents; zero until the first answer.
  int balance = 0;
};
