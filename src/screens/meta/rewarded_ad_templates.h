#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// The three rewarded-video popups, built in code: a panel with its title, the reward, a close button
// and a video button (its video and loading marks waited on by an AdsWaitingButtonView).
class RewardedAdTemplates {
 public:
  static void Register();
  static engine::GameObject* BuildToCoin(engine::Transform* parent);
  static engine::GameObject* BuildToEnergy(engine::Transform* parent);
  static engine::GameObject* BuildSuccess(engine::Transform* parent);
};
