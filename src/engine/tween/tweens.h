#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/math.h"
#include "engine/tween/sequence.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"
#include "engine/tween/tweener.h"

namespace engine {

// Where tweens are made. Every tween starts playing at once (its first step is the next tween
// phase) with the project's default easing, and is owned by the TweenManager until it ends.
class CanvasGroup;
class Component;
class Graphic;
class RectTransform;
class Transform;

class Tweens {
 public:
  // --- transforms (the target is the transform: Kill(transform) reaches these) ---
  static Tween Move(Transform* t, Vector3 to, float duration);  // world position
  // One world axis; the others are left to whatever moves them (an x and a y tween on their own
  // easings make a curved flight).
  static Tween MoveX(Transform* t, float to, float duration);
  static Tween MoveY(Transform* t, float to, float duration);
  static Tween LocalMove(Transform* t, Vector3 to, float duration);
  static Tween LocalMoveX(Transform* t, float to, float duration);
  static Tween LocalMoveY(Transform* t, float to, float duration);
  static Tween LocalMoveZ(Transform* t, float to, float duration);
  static Tween Scale(Transform* t, Vector3 to, float duration);
  static Tween Scale(Transform* t, float uniform, float duration);
  static Tween ScaleX(Transform* t, float to, float duration);
  static Tween ScaleY(Transform* t, float to, float duration);
  // Local z rotation in degrees, free beyond 360 (720 spins twice).
  static Tween RotateZ(Transform* t, float toDegrees, float duration);

  // Along a Catmull-Rom path through `points` in local space, `resolution` pieces per segment.
  static Tween LocalPath(Transform* t, std::vector<Vector3> points, float duration, int resolution = 10);
  static Tween LocalJump(Transform* t, Vector3 to, float height, int numJumps, float duration);
  static Tween PunchScale(Transform* t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1.0f);
  static Tween PunchLocalPosition(Transform* t, Vector3 punch, float duration, int vibrato = 10,
                                  float elasticity = 1.0f);
  static Tween ShakeLocalPosition(Transform* t, Vector3 strength, float duration, int vibrato = 10);
  static Tween ShakeScale(Transform* t, Vector3 strength, float duration, int vibrato = 10);

  // --- canvas (the target is the rect transform or the widget) ---
  static Tween AnchorPos(RectTransform* t, Vector2 to, float duration);
  static Tween AnchorPosX(RectTransform* t, float to, float duration);
  static Tween AnchorPosY(RectTransform* t, float to, float duration);
  static Tween SizeDelta(RectTransform* t, Vector2 to, float duration);
  // Images and texts.
  static Tween ColorTo(Graphic* graphic, engine::Color to, float duration);
  static Tween Fade(Graphic* graphic, float toAlpha, float duration);
  static Tween Fade(CanvasGroup* group, float toAlpha, float duration);

  // --- any property of an object (the target is `owner`; its end ends the tween silently) ---
  static Tween Float(Object* owner, std::function<float()> getter, std::function<void(float)> setter, float to,
                     float duration);
  static Tween ColorTo(Object* owner, std::function<engine::Color()> getter, std::function<void(engine::Color)> setter,
                       engine::Color to, float duration);
  // The alpha alone: the rest of the colour is left as it is at each step.
  static Tween Fade(Object* owner, std::function<engine::Color()> getter, std::function<void(engine::Color)> setter,
                    float toAlpha, float duration);
  // The colour or alpha of a widget whose type is registered in ColorBindings (an image, a text, a
  // sprite renderer, a canvas group); an unregistered component logs a warning and gets no tween.
  static Tween ColorTo(Component* widget, engine::Color to, float duration);
  static Tween Fade(Component* widget, float toAlpha, float duration);

  // Any value with a getter and a setter (float, Vector2, Vector3, or a type with an
  // Interpolation specialisation). The getter is read when the tween starts. The owner is required:
  // pass TweenTarget::Of(object), or TweenTarget::Unowned() for a service that outlives every screen.
  template <class T>
  static Tween To(std::function<T()> getter, std::function<void(const T&)> setter, T end, float duration,
                  TweenTarget owner) {
    auto node = std::make_shared<ValueTweener<T>>(std::move(getter), std::move(setter), end);
    return Start(std::move(node), duration, std::move(owner));
  }

  // An empty sequence, playing; fill it in the same frame. It ends silently with its owner; a null
  // owner is refused (logged, and the handle is inactive).
  static Sequence CreateSequence(const Object* owner);
  static Sequence CreateSequence(TweenTarget owner);
  // A sequence that belongs to no object, for services that outlive every screen.
  static Sequence CreateUnownedSequence();

  static int Kill(std::uint64_t targetId, bool complete = false) { return TweenManager::Kill(targetId, complete); }
  static int Kill(const Object* target, bool complete = false) {
    return target ? TweenManager::Kill(target->instanceId(), complete) : 0;
  }
  static int KillAll(bool complete = false) { return TweenManager::KillAll(complete); }

  // Registers a made node with its duration and target; the shortcuts are built on it.
  static Tween Start(std::shared_ptr<Tweener> node, float duration, TweenTarget target);
};

}  // namespace engine
