#pragma once

#include <functional>
#include <memory>

#include "core/mono_behaviour_base.h"
#include "engine/math.h"
#include "engine/object.h"
#include "runtime/bg_manager.h"

namespace engine {
class RenderTexture;
class SpriteRenderer;
class Transform;
}  // namespace engine

// Plays a background change from a snapshot of the old background to one of the new: a 2 s
// cross-fade, or a 2.6 s shift that shrinks the old picture, slides both over a plate whose colour
// goes from the old skin's colour to the new one's, and grows the new picture back. Its animations
// belong to its object; every transition calls back exactly once, at once when a renderer it needs
// is missing. The snapshot pictures are freed by ReleaseSnapshots once the change is over.
class TransitionEffect final : public MonoBehaviourBase, public IBgTransitionEffect {
 public:
  using Callback = std::function<void()>;

  static constexpr float FADE_DURATION = 2.0f;
  static constexpr float SHIFT_SCALE_DURATION = 0.8f;
  static constexpr float SHIFT_MOVE_DURATION = 1.0f;

  void SetRT1(const std::shared_ptr<engine::RenderTexture>& rt1) override;
  void SetRT2(const std::shared_ptr<engine::RenderTexture>& rt2) override;
  void Fade(Callback onCompleted) override;
  void Shift(int rt1Width, engine::Color from, engine::Color to, Callback onCompleted) override;
  void ReleaseSnapshots() override;

  // Building blocks; each calls back once (at once when its target is missing).
  void FadeOut(engine::SpriteRenderer* view, float duration, Callback onCompleted);
  void FadeIn(engine::SpriteRenderer* view, float duration, Callback onCompleted);
  void ScaleTo(engine::Transform* trans, float scale, float duration, Callback onCompleted);
  void LocalMoveTo(engine::Transform* trans, engine::Vector3 endValue, float duration, Callback onCompleted);
  void TweenColor(engine::SpriteRenderer* img, engine::Color to, float duration);

  // The offset of the new snapshot at the start of a shift: three quarters of the width in units.
  static float ShiftOffset(int rt1Width) { return static_cast<float>(rt1Width) * 0.01f * 0.75f; }

  // Set by the scene set-up.
  engine::Ref<engine::SpriteRenderer> themeColorSprite;
  engine::Ref<engine::SpriteRenderer> snapshot1Sprite;
  engine::Ref<engine::SpriteRenderer> snapshot2Sprite;

 private:
  void FadeAlpha(engine::SpriteRenderer* view, float fromAlpha, float toAlpha, float duration, Callback onCompleted);
  static void CopyInto(engine::SpriteRenderer* renderer, const std::shared_ptr<engine::RenderTexture>& rt,
                       const char* name);
};
