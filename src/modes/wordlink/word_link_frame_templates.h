#pragma once

#include "engine/math.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

class ComboRewardDisplay;
class ScreenEdgeEncourageDisplay;
class SelectAreaView;

// The pieces the two word-link screens are built from, in our art: the pooled board views (cells,
// slots, wheel letters, flying letters, hint markers, the star), the combo badge, the letter wheel
// and the edge glow. Positions are on the 1080 x 1920 reference canvas.
class WordLinkFrameTemplates {
 public:
  static constexpr const char* CROSS_LETTER_SELECT_PATH = "Prefabs/Cross/CrossLetterSelectView";
  static constexpr const char* CROSS_LETTER_TARGET_PATH = "Prefabs/Cross/CrossLetterTargetView";
  static constexpr const char* CROSS_LETTER_FLY_PATH = "Prefabs/Cross/CrossLetterFlyView";
  static constexpr const char* CROSS_HINT1_PATH = "Prefabs/Cross/CrossHint1View";
  static constexpr const char* CROSS_HINT2_PATH = "Prefabs/Cross/CrossHint2View";
  static constexpr const char* CROSS_HINT3_PATH = "Prefabs/Cross/CrossHint3View";
  static constexpr const char* CONNECT_LETTER_SELECT_PATH = "Prefabs/Connect/ConnectLetterSelectView";
  static constexpr const char* CONNECT_LETTER_TARGET_PATH = "Prefabs/Connect/ConnectLetterTargetView";
  static constexpr const char* CONNECT_LETTER_FLY_PATH = "Prefabs/Connect/ConnectLetterFlyView";
  static constexpr const char* CONNECT_HINT1_PATH = "Prefabs/Connect/ConnectHint1View";
  static constexpr const char* CONNECT_HINT2_PATH = "Prefabs/Connect/ConnectHint2View";
  static constexpr const char* CONNECT_HINT3_PATH = "Prefabs/Connect/ConnectHint3View";
  static constexpr const char* STAR_PATH = "Prefabs/Common/StarView";
  static constexpr const char* COMBO_REWARD_PATH = "Prefabs/Common/ComboReward";

  // The Cross cell's side, and the Connect slot's (the rows' layout assumes 200).
  static constexpr float CROSS_CELL = 120.0f;
  static constexpr float CONNECT_SLOT = 200.0f;
  static constexpr float WHEEL_SIZE = 460.0f;

  // Registers the templates above with the resources.
  static void Register();

  // ---- builders of the screen templates' own parts ----
  // The wheel at `position`: its disc takes the touches, `content` at its origin.
  static SelectAreaView* LetterWheel(engine::Transform* parent, engine::Vector2 position);
  // The edge glow over the whole screen, taking no touches.
  static ScreenEdgeEncourageDisplay* EdgeGlow(engine::Transform* screenRoot);
  // The combo badge's parent at `position`, with the badge template.
  static ComboRewardDisplay* ComboBadges(engine::Transform* parent, engine::Vector2 position);

  // ---- the pooled views ----
  static engine::GameObject* BuildCrossLetterSelect(engine::Transform* parent);
  static engine::GameObject* BuildConnectLetterSelect(engine::Transform* parent);
  static engine::GameObject* BuildCrossLetterTarget(engine::Transform* parent);
  static engine::GameObject* BuildConnectLetterTarget(engine::Transform* parent);
  static engine::GameObject* BuildCrossLetterFly(engine::Transform* parent);
  static engine::GameObject* BuildConnectLetterFly(engine::Transform* parent);
  static engine::GameObject* BuildCrossHint1(engine::Transform* parent);
  static engine::GameObject* BuildCrossHint2(engine::Transform* parent);
  static engine::GameObject* BuildCrossHint3(engine::Transform* parent);
  static engine::GameObject* BuildConnectHint1(engine::Transform* parent);
  static engine::GameObject* BuildConnectHint2(engine::Transform* parent);
  static engine::GameObject* BuildConnectHint3(engine::Transform* parent);
  static engine::GameObject* BuildStar(engine::Transform* parent);
  static engine::GameObject* BuildComboReward(engine::Transform* parent);
};
