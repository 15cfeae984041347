/*
 * Pairs getters and setters for transforms, rect transforms, colours and caller-made properties
 * with tweener nodes that drive them over time. The tween shortcuts end in Start, which fills in
 * duration and target, hands the node to TweenManager and returns a handle that holds it only
 * weakly; sequences are registered directly. A value tweener reads its start when its delay is
 * over, or sooner in MakeFrom, so it picks up whatever the property has become by then. A null
 * target yields an empty handle and registers nothing.
 */
#include "engine/tween/tweens.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/transform.h"
#include "engine/tween/color_bindings.h"
#include "engine/tween/motion_tweeners.h"
#include "engine/tween/sequence_node.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine {

Tween Tweens::Start(std::shared_ptr<Tweener> node, float duration, TweenTarget target) {
  // A negative duration counts as zero, which makes a value tween show its end value on the first
  // step past its delay.
  node->duration = std::max(0.0f, duration);
  node->target = std::move(target);
  // Taken before the move below, which leaves `node` empty; a handle built afterwards would point
  // at nothing.
  Tween handle{std::weak_ptr<TweenNode>(node)};
  TweenManager::Add(std::move(node));
  return handle;
}

Sequence Tweens::CreateSequence(TweenTarget owner) {
  auto node = std::make_shared<SequenceNode>();
  node->target = std::move(owner);
  Sequence handle{std::weak_ptr<TweenNode>(node)};
  TweenManager::Add(std::move(node));
  return handle;
}

Sequence Tweens::CreateSequence(const Object* owner) {
  // TweenTarget::Of(nullptr) gives an unowned target, so passing null on would start a sequence
  // that only completion or a kill could end.
  if (!owner) {
    Log::Warning("Tween", "a sequence needs an owner; none was given, so none is made");
    return {};
  }
  return CreateSequence(TweenTarget::Of(owner));
}

Sequence Tweens::CreateUnownedSequence() { return CreateSequence(TweenTarget::Unowned()); }

}  // namespace engine

namespace engine {

namespace {

// The getters and setters below hold the transform raw: they run only after the tween's target
// check has found it alive.
Vector3Getter PositionOf(Transform* t) {
  return [t] { return t->position(); };
}
Vector3Setter SetPositionOf(Transform* t) {
  return [t](const Vector3& v) { t->SetPosition(v); };
}
Vector3Getter LocalPositionOf(Transform* t) {
  return [t] { return t->localPosition(); };
}
Vector3Setter SetLocalPositionOf(Transform* t) {
  return [t](const Vector3& v) { t->SetLocalPosition(v); };
}
Vector3Getter ScaleOf(Transform* t) {
  return [t] { return t->localScale(); };
}
Vector3Setter SetScaleOf(Transform* t) {
  return [t](const Vector3& v) { t->SetLocalScale(v); };
}

// Each caller names T, because a lambda cannot be deduced as std::function<T()>.
template <class T>
Tween MakeValue(Object* owner, std::function<T()> getter, std::function<void(const T&)> setter, T to, float duration) {
  // The callables may already hold the same null pointer, but none has run yet; returning here
  // keeps them from being called.
  if (!owner) return {};
  auto node = std::make_shared<ValueTweener<T>>(std::move(getter), std::move(setter), to);
  return Tweens::Start(std::move(node), duration, TweenTarget::Of(owner));
}

// One axis of a Vector3 property; the other axes are read afresh at every step, so tweens of
// different axes run side by side.
Tween MakeAxis(Transform* t, Vector3Getter get, Vector3Setter set, int axis, float to, float duration) {
  return MakeValue<float>(
      t,
      [get, axis] {
        // The tweener sees a plain float, so its start, end and relative offset concern this axis
        // alone.
        Vector3 v = get();
        return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
      },
      [get, set, axis](const float& x) {
        // Example: a y tween has reached 5 while an x tween has moved x to 3. The vector read here
        // is (3, old y, z), and (3, 5, z) is written back. A vector stored at the start would undo
        // the x tween's progress.
        Vector3 v = get();
        (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = x;
        set(v);
      },
      to, duration);
}

}  // namespace

// The getter and setter only store a null transform at this point, without reading it; MakeValue
// then turns it down.
Tween Tweens::Move(Transform* t, Vector3 to, float duration) {
  return MakeValue<Vector3>(t, PositionOf(t), SetPositionOf(t), to, duration);
}

Tween Tweens::MoveX(Transform* t, float to, float duration) {
  return MakeAxis(t, PositionOf(t), SetPositionOf(t), 0, to, duration);
}

Tween Tweens::MoveY(Transform* t, float to, float duration) {
  return MakeAxis(t, PositionOf(t), SetPositionOf(t), 1, to, duration);
}

Tween Tweens::LocalMove(Transform* t, Vector3 to, float duration) {
  return MakeValue<Vector3>(t, LocalPositionOf(t), SetLocalPositionOf(t), to, duration);
}

Tween Tweens::LocalMoveX(Transform* t, float to, float duration) {
  return MakeAxis(t, LocalPositionOf(t), SetLocalPositionOf(t), 0, to, duration);
}

Tween Tweens::LocalMoveY(Transform* t, float to, float duration) {
  return MakeAxis(t, LocalPositionOf(t), SetLocalPositionOf(t), 1, to, duration);
}

Tween Tweens::LocalMoveZ(Transform* t, float to, float duration) {
  return MakeAxis(t, LocalPositionOf(t), SetLocalPositionOf(t), 2, to, duration);
}

Tween Tweens::Scale(Transform* t, Vector3 to, float duration) {
  return MakeValue<Vector3>(t, ScaleOf(t), SetScaleOf(t), to, duration);
}

// Each axis travels from its own start to the same end: from (1, 2, 1) to 2, the linear halfway
// point is (1.5, 2, 1.5).
Tween Tweens::Scale(Transform* t, float uniform, float duration) {
  return Scale(t, Vector3{uniform, uniform, uniform}, duration);
}

Tween Tweens::ScaleX(Transform* t, float to, float duration) {
  return MakeAxis(t, ScaleOf(t), SetScaleOf(t), 0, to, duration);
}

Tween Tweens::ScaleY(Transform* t, float to, float duration) {
  return MakeAxis(t, ScaleOf(t), SetScaleOf(t), 1, to, duration);
}

// Angles are interpolated as plain numbers, with no search for the shortest way round. From 350 to
// 10, the linear halfway point is 180, so the turn goes backwards through 340 degrees.
Tween Tweens::RotateZ(Transform* t, float toDegrees, float duration) {
  return MakeValue<float>(
      t, [t] { return t->localRotationZ(); }, [t](const float& d) { t->SetLocalRotationZ(d); }, toDegrees, duration);
}

Tween Tweens::LocalPath(Transform* t, std::vector<Vector3> points, float duration, int resolution) {
  // This node does not pass through MakeValue, so null is refused here. Past this point it would
  // become an unowned target, and no target check would stop the tween from using the null
  // transform.
  if (!t) return {};
  auto node = std::make_shared<PathTweener>(LocalPositionOf(t), SetLocalPositionOf(t), std::move(points), resolution);
  return Start(std::move(node), duration, TweenTarget::Of(t));
}

Tween Tweens::LocalJump(Transform* t, Vector3 to, float height, int numJumps, float duration) {
  if (!t) return {};
  auto node = std::make_shared<JumpTweener>(LocalPositionOf(t), SetLocalPositionOf(t), to, height, numJumps);
  return Start(std::move(node), duration, TweenTarget::Of(t));
}

Tween Tweens::PunchScale(Transform* t, Vector3 punch, float duration, int vibrato, float elasticity) {
  if (!t) return {};
  auto node = std::make_shared<OscillationTweener>(OscillationTweener::Kind::Punch, ScaleOf(t), SetScaleOf(t), punch,
                                                   vibrato, elasticity);
  return Start(std::move(node), duration, TweenTarget::Of(t));
}

Tween Tweens::PunchLocalPosition(Transform* t, Vector3 punch, float duration, int vibrato, float elasticity) {
  if (!t) return {};
  auto node = std::make_shared<OscillationTweener>(OscillationTweener::Kind::Punch, LocalPositionOf(t),
                                                   SetLocalPositionOf(t), punch, vibrato, elasticity);
  return Start(std::move(node), duration, TweenTarget::Of(t));
}

Tween Tweens::ShakeLocalPosition(Transform* t, Vector3 strength, float duration, int vibrato) {
  if (!t) return {};
  // Punch and shake share one constructor, which also takes an elasticity; shakes offer no such
  // setting, so they pass zero.
  auto node = std::make_shared<OscillationTweener>(OscillationTweener::Kind::Shake, LocalPositionOf(t),
                                                   SetLocalPositionOf(t), strength, vibrato, 0.0f);
  return Start(std::move(node), duration, TweenTarget::Of(t));
}

Tween Tweens::ShakeScale(Transform* t, Vector3 strength, float duration, int vibrato) {
  if (!t) return {};
  auto node = std::make_shared<OscillationTweener>(OscillationTweener::Kind::Shake, ScaleOf(t), SetScaleOf(t), strength,
                                                   vibrato, 0.0f);
  return Start(std::move(node), duration, TweenTarget::Of(t));
}

// The node owns both callables for as long as it exists. Only `owner` is checked before a step, so
// anything else they reach must stay valid while the tween runs.
Tween Tweens::Float(Object* owner, std::function<float()> getter, std::function<void(float)> setter, float to,
                    float duration) {
  return MakeValue<float>(
      owner, std::move(getter), [set = std::move(setter)](const float& v) { set(v); }, to, duration);
}

// The end colour is written whole, alpha included, so a Fade running on the same property competes
// with this tween for the alpha.
Tween Tweens::ColorTo(Object* owner, std::function<engine::Color()> getter, std::function<void(engine::Color)> setter,
                      engine::Color to, float duration) {
  return MakeValue<engine::Color>(
      owner, std::move(getter), [set = std::move(setter)](const engine::Color& c) { set(c); }, to, duration);
}

Tween Tweens::Fade(Object* owner, std::function<engine::Color()> getter, std::function<void(engine::Color)> setter,
                   float toAlpha, float duration) {
  // The getter is copied into both lambdas because it has two uses: reading the start alpha, and
  // fetching the current colour before each write. If the colour has turned red by the time alpha
  // reaches 0.5, red with alpha 0.5 is written, not the colour the fade began with.
  return MakeValue<float>(
      owner, [getter] { return getter().a; }, [getter, setter](const float& a) { setter(getter().WithAlpha(a)); },
      toAlpha, duration);
}

namespace {

const ColorBindings::Binding* BindingOf(Component* widget) {
  if (!widget) return nullptr;
  // The lambdas built from this result keep the pointer, so the binding must stay at its address
  // while such a tween lives.
  const ColorBindings::Binding* b = ColorBindings::Find(*widget);
  if (!b) Log::Warning("Tween", "no colour binding for this component type");
  return b;
}

}  // namespace

Tween Tweens::ColorTo(Component* widget, engine::Color to, float duration) {
  // The binding is looked up once, when the tween is made; later steps go straight through its get
  // and set.
  const ColorBindings::Binding* b = BindingOf(widget);
  if (!b) return {};
  return ColorTo(
      widget, [b, widget] { return b->get(*widget); }, [b, widget](engine::Color c) { b->set(*widget, c); }, to,
      duration);
}

Tween Tweens::Fade(Component* widget, float toAlpha, float duration) {
  const ColorBindings::Binding* b = BindingOf(widget);
  if (!b) return {};
  // The widget itself is the owner, so Kill finds this tween by the widget's id, not by that of
  // its transform.
  return Fade(
      widget, [b, widget] { return b->get(*widget); }, [b, widget](engine::Color c) { b->set(*widget, c); }, toAlpha,
      duration);
}

Tween Tweens::AnchorPos(RectTransform* t, Vector2 to, float duration) {
  return MakeValue<Vector2>(
      t, [t] { return t->anchoredPosition(); }, [t](const Vector2& v) { t->SetAnchoredPosition(v); }, to, duration);
}

Tween Tweens::AnchorPosX(RectTransform* t, float to, float duration) {
  return MakeValue<float>(
      t, [t] { return t->anchoredPosition().x; },
      [t](const float& x) {
        // y is fetched at the moment of writing, so an AnchorPosY tween running alongside keeps
        // its progress.
        t->SetAnchoredPosition({x, t->anchoredPosition().y});
      },
      to, duration);
}

Tween Tweens::AnchorPosY(RectTransform* t, float to, float duration) {
  return MakeValue<float>(
      t, [t] { return t->anchoredPosition().y; },
      [t](const float& y) {
        // x is likewise taken as it stands now, not as it was when the tween began.
        t->SetAnchoredPosition({t->anchoredPosition().x, y});
      },
      to, duration);
}

Tween Tweens::SizeDelta(RectTransform* t, Vector2 to, float duration) {
  // If the node is marked relative, `to` is an offset: a start of (100, 40) with (20, 0) ends at
  // (120, 40).
  return MakeValue<Vector2>(
      t, [t] { return t->sizeDelta(); }, [t](const Vector2& v) { t->SetSizeDelta(v); }, to, duration);
}

Tween Tweens::ColorTo(Graphic* graphic, engine::Color to, float duration) {
  // Uses the graphic's own colour accessors, so its type needs no entry in ColorBindings.
  return MakeValue<engine::Color>(
      graphic, [graphic] { return graphic->color(); }, [graphic](const engine::Color& c) { graphic->SetColor(c); }, to,
      duration);
}

Tween Tweens::Fade(Graphic* graphic, float toAlpha, float duration) {
  return MakeValue<float>(
      graphic, [graphic] { return graphic->color().a; },
      [graphic](const float& a) { graphic->SetColor(graphic->color().WithAlpha(a)); }, toAlpha, duration);
}

Tween Tweens::Fade(CanvasGroup* group, float toAlpha, float duration) {
  // The group's alpha is a number of its own, so no colour is read or rewritten. An ease that
  // overshoots is passed on unclamped: from 0 to 1, an eased progress of 1.1 calls SetAlpha with
  // 1.1.
  return MakeValue<float>(
      group, [group] { return group->alpha(); }, [group](const float& a) { group->SetAlpha(a); }, toAlpha, duration);
}

}  // namespace engine
