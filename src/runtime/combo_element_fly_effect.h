#pragma once

#include <functional>

#include "engine/object.h"
#include "engine/tween/easing.h"
#include "engine/tween/sequence.h"
#include "runtime/base_effect.h"

namespace engine {
class GameObject;
class ParticleSystem;
}  // namespace engine

// The combo element: a flower with particle tails and an explosion that flies between a place on
// screen and the combo icon. Its flights are tweens owned by the copy; recycling kills them.
class ComboElementFlyEffect final : public BaseEffect {
 public:
  using Callback = std::function<void()>;

  static constexpr const char* FLY_CLIP = "combo_element_fly";

  void Reset(ReusableGameObjectType poolType) override;
  void Recycle() override;

  // The inward flight: x swings back by 0.3 of the way, then on; y goes straight; the scale peaks
  // at the middle. onFlyStart when it starts (after `delay`), onComplete when it ends.
  void Fly1(float fromScale, float maxScale, float toScale, engine::Vector3 from, engine::Vector3 to, float delay,
            float duration, Callback onFlyStart, Callback onComplete);
  // The outward flight: x overshoots by 0.05 of the way and returns; y takes 1.05 x duration.
  void Fly2(float fromScale, float maxScale, float toScale, engine::Vector3 from, engine::Vector3 to, float delay,
            float duration, Callback onFlyStart, Callback onComplete);
  void PlayFlyAnim();
  void PlayExplodeAnim();
  bool IsFlying() const { return flight.IsActive(); }
  // The flower's size: only the flower swells and shrinks, the tail and the burst keep theirs.
  float Scale() const;
  void SetScale(float value);

  // View, wired by the template.
  engine::Ref<engine::GameObject> flower;
  engine::Ref<engine::ParticleSystem> tail;
  engine::Ref<engine::ParticleSystem> explosion;

 private:
  struct Shape {
    float turn;           // how far x swings, as a share of the way
    bool turnFromTarget;  // past the target (true) or back behind the start
    float firstLeg;       // share of the duration before the turn
    float yLength;        // y's duration, as a share of the duration
    engine::Ease yEase;
  };
  void FlyShape(const Shape& shape, float fromScale, float maxScale, float toScale, engine::Vector3 from,
                engine::Vector3 to, float delay, float duration, Callback onFlyStart, Callback onComplete);
  void StartFlight(engine::Sequence sequence, float fromScale, engine::Vector3 from, float delay, Callback onFlyStart,
                   Callback onComplete);
  engine::Sequence flight;
};
