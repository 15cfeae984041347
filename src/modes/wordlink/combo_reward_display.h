#pragma once

#include <functional>
#include <string>

#include "core/component_base.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/resources.h"
#include "engine/object.h"
#include "engine/task.h"
#include "engine/tween/sequence.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {
class ParticleSystem;
}

// One combo badge: the points and a flower that leaves for the combo layer.
class ComboReward : public ComponentBase {
 public:
  static constexpr const char* OPEN_CLIP = "anim_RewardCombo_open";
  static constexpr const char* CLOSE_CLIP = "anim_RewardCombo_close";

  // Writes the points, plays the icon's default clip and the open clip; returns the open clip's length.
  float Show(int points);
  // Plays the close clip; returns its length.
  float Hide();
  void HideFlower();
  // The badge's own clip of that name, every other one stopped; 0 without it.
  float PlayAnim(const std::string& name);

  // ---- view, wired by the template ----
  engine::Ref<engine::GameObject> comboGo;
  engine::Ref<engine::RectTransform> iconTrans;
  engine::Ref<engine::Text> pointsText;
};

// Shows the combo points of an answer: a new badge from the badge template opens, its flower flies into
// the combo layer's icon, the counter takes the new total on arrival, and the badge closes.
// Overlapping rewards each have their own copy. The waits are owned by the display.
class ComboRewardDisplay : public ComponentBase {
 public:
  void PlayRewardPointsAnim(int points, int totalPoints);

  // ---- view, wired by the template ----
  // The badge template and the parent its copies are made under (the engine builds copies from
  // templates, not from live objects).
  const engine::Template* rewardTemp = nullptr;
  engine::Ref<engine::RectTransform> rewardParent;
};

// The star of the third hint: flies from its marker to a revealed cell and bursts there (pool kind
// StarView). It goes back to its pool 1.5 s after the burst.
class StarView : public ComponentBase {
 public:
  static constexpr float RECYCLE_SECONDS = 1.5f;

  static StarView* Create(engine::RectTransform* parent);
  // Returns delay + duration.
  float FlyToAndExplode(engine::RectTransform* flyRoot, engine::Vector3 to, float delay, float duration,
                        std::function<void()> onComplete);
  void Explode();
  void Recycle();
  void Adjust() {}
  bool IsFlying() const { return flight.IsActive(); }

  // ---- view, wired by the template ----
  engine::Ref<engine::ParticleSystem> explodePsGo;
  engine::Ref<engine::ParticleSystem> flyPsGo;
  engine::Ref<engine::Image> image;

 private:
  engine::Sequence flight;
  engine::TaskHandle recycleWait;
};
