#pragma once

#include <functional>

#include "core/dialog_view_base.h"
#include "core/game_dialog_base.h"
#include "engine/object.h"
#include "engine/task.h"

namespace engine {
class Button;
class GameObject;
class ParticleSystem;
class Text;
}  // namespace engine

// Replays a particle effect every 2 s for as long as its object lives.
class CashEffectView : public ComponentBase {
 public:
  static constexpr float INTERVAL = 2.0f;
  engine::Ref<engine::ParticleSystem> effect;

 protected:
  void Start() override;

 private:
  engine::Task Loop();
};

class CashBalanceView : public DialogViewBase {
 public:
  engine::Ref<engine::Button> closeButton;
  engine::Ref<engine::Text> balanceText;
  engine::Ref<engine::Button> cashOutWithPaypalButton, cashOutWithAmazonButton, ruleButton;
  engine::Ref<engine::Text> moreLevelText;
  engine::Ref<engine::GameObject> balanceRoot, waitingGo, amazonEffect, moreLevel;
  engine::Ref<engine::Text> desText;
};

// The balance pop-up: the balance, the levels to the next cash step and the two routes.
class CashBalanceDialog : public GameDialogBase, public IViewController {
 public:
  static constexpr const char* TEMPLATE_NAME = "Cash_Balance_Dialog";

  void SetView(ViewBase* view) override;
  CashBalanceView* View() const { return view_.Get(); }
  void OnSceneRouted(const GameEvent& request) override;
  bool CloseByMask() const override { return true; }
  void OnBackKey() override { ExitDialog(); }

  void Init();
  void InitTopBar();
  void RefreshUI();
  void UpdateBalance(int cent);
  void ExitDialog();
  void OnCloseButtonClick();
  void OnCashOutWithPaypalButtonClick();
  void GoPaypal();
  void OnCashOutWithAmazonButtonClick();
  void OnRuleButtonClick();

  bool refreshing = false;
  int balance = 0;

 private:
  engine::Ref<CashBalanceView> view_;
};

class CashRewardView : public DialogViewBase {
 public:
  engine::Ref<engine::Button> closeButton, ruleButton;
  engine::Ref<engine::Text> cashText, balanceText;
  engine::Ref<engine::Button> cashOutWithPaypalButton, cashOutWithAmazonButton;
  engine::Ref<engine::GameObject> balanceRoot, rewardGo, waitingGo, cashEffect;
  engine::Ref<engine::Text> desText;
};

// The cash just earned at a level clear, with the balance and the routes; tells its caller when it
// has gone.
class CashRewardDialog : public GameDialogBase, public IViewController {
 public:
  static constexpr const char* TEMPLATE_NAME = "Cash_Reward_Dialog";

  void SetView(ViewBase* view) override;
  CashRewardView* View() const { return view_.Get(); }
  void OnSceneRouted(const GameEvent& request) override;
  bool CloseByMask() const override { return false; }
  // Raised by the level clear just as its continue button comes alive.
  bool OpensByItself() const override { return true; }
  void OnBackKey() override { OnCloseButtonClick(); }
  void DoAIStep(const std::string& command) override { OnCloseButtonClick(); }

  void Init(std::function<void(bool)> onClose);
  void InitTopBar();
  void RefreshUI();
  void UpdateCash(int cent);
  void UpdateBalance(int cent);
  void ExitDialog(std::function<void()> onClose);
  void OnCloseButtonClick();
  void OnCashOutWithPaypalButtonClick();
  void GoPaypal();
  void OnCashOutWithAmazonButtonClick();
  void OnRuleButtonClick();

  bool refreshing = false;
  int balanceCent = 0;
  int rewardCent = 0;
  std::function<void(bool)> onClose;

 private:
  bool exiting_ = false;
  engine::Ref<CashRewardView> view_;
};

class PaypalCashTipsView : public DialogViewBase {
 public:
  engine::Ref<engine::Button> closeButton, cashWithAmazonBtn, cashWithPaypalBtn;
};

// The route chooser: gift card, or PayPal where it is offered.
class PaypalCashTipsDialog : public GameDialogBase, public IViewController {
 public:
  static constexpr const char* TEMPLATE_NAME = "Paypal_Cash_Tips_Dialog";

  void SetView(ViewBase* view) override;
  PaypalCashTipsView* View() const { return view_.Get(); }
  void OnSceneRouted(const GameEvent& request) override;

  void Init(std::function<void()> amazonClick, std::function<void()> paypalClick);
  void InitTopBar();
  void ExitDialog(std::function<void()> onClose);
  void OnCloseButtonClick();

 private:
  bool exiting_ = false;
  engine::Ref<PaypalCashTipsView> view_;
};
