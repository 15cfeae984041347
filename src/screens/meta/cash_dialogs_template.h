#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// The templates of the cash pop-ups: "Dialogs/Cash_Balance_Dialog", "Dialogs/Cash_Reward_Dialog" and
// the route chooser "Dialogs/Paypal_Cash_Tips_Dialog".
class CashDialogTemplates {
 public:
  static constexpr const char* BALANCE_PATH = "Dialogs/Cash_Balance_Dialog";
  static constexpr const char* REWARD_PATH = "Dialogs/Cash_Reward_Dialog";
  static constexpr const char* TIPS_PATH = "Dialogs/Paypal_Cash_Tips_Dialog";
  // The reward's panel and how far above the centre it stands.
  static constexpr float REWARD_HEIGHT = 670.0f;
  static constexpr float REWARD_LIFT = 235.0f;

  static void Register();
  static engine::GameObject* BuildBalance(engine::Transform* parent);
  static engine::GameObject* BuildReward(engine::Transform* parent);
  static engine::GameObject* BuildTips(engine::Transform* parent);
};
