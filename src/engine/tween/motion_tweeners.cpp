/*
 * Drives a Vector3 through a getter and a setter: along a path, in jumps, or swinging and shaking
 * about its start. Capture reads the start value and fixes the geometry, and Apply turns progress
 * into a value for the setter. For paths and jumps, MakeFrom does Capture's work at once with the
 * ends swapped and marks it done in captured_.
 */
#include "engine/tween/motion_tweeners.h"

#include <algorithm>
#include <cmath>

#include "engine/random.h"

namespace engine {

PathTweener::PathTweener(Vector3Getter getter, Vector3Setter setter, std::vector<Vector3> points, int resolution)
    : getter_(std::move(getter)), setter_(std::move(setter)), points_(std::move(points)), resolution_(resolution) {}

void PathTweener::Capture() {
  std::vector<Vector3> all;
  Vector3 now = getter_();
  if (relative) {
    for (auto& p : points_) p += now;
  }
  // The empty test must come first, as front() needs a point. A first point within 1e-4 of the
  // value is not doubled, which avoids a segment of almost no length.
  if (points_.empty() || Vector3::Distance(points_.front(), now) > 1e-4f) all.push_back(now);
  all.insert(all.end(), points_.begin(), points_.end());
  // Distance() is zero until path_ exists, so the path is built before ResolveSpeed.
  path_.emplace(std::move(all), resolution_);
  ResolveSpeed();
}

void PathTweener::MakeFrom(bool isRelative) {
  // Backwards along the path: from the last point to where the value is now.
  Vector3 now = getter_();
  // Points A, B, C become C, B, A and then the current value. The offsets go on this copy, so
  // points_ stays as given.
  std::vector<Vector3> all(points_.rbegin(), points_.rend());
  if (isRelative) {
    for (auto& p : all) p += now;
  }
  all.push_back(now);
  path_.emplace(std::move(all), resolution_);
  captured_ = true;
  ResolveSpeed();
  setter_(path_->PointAtFraction(0.0f));
}

void PathTweener::Apply(float p, float) {
  if (path_) setter_(path_->PointAtFraction(p));
}

JumpTweener::JumpTweener(Vector3Getter getter, Vector3Setter setter, Vector3 end, float height, int numJumps)
    : getter_(std::move(getter)),
      setter_(std::move(setter)),
      end_(end),
      height_(height),
      jumps_(std::max(1, numJumps)) {}

void JumpTweener::Capture() {
  start_ = getter_();
  if (relative) end_ = start_ + end_;
  ResolveSpeed();
}

void JumpTweener::MakeFrom(bool isRelative) {
  Vector3 now = getter_();
  // end_ still holds the given value here, so it must be read before the next line overwrites it.
  start_ = isRelative ? now + end_ : end_;
  end_ = now;
  captured_ = true;
  ResolveSpeed();
  setter_(start_);
}

// Eased p moves the base point while unshaped time drives the arcs, so easing does not distort
// them. With 2 jumps, linear 0.25 gives u = 0.5 and the full height, and linear 0.5 gives u = 0,
// back on the base line.
void JumpTweener::Apply(float p, float linear) {
  if (linear >= 1.0f) {
    setter_(end_);
    return;
  }
  Vector3 v = Vector3::Lerp(start_, end_, p);
  float s = linear * jumps_;
  float u = s - std::floor(s);
  v.y += height_ * 4.0f * u * (1.0f - u);
  setter_(v);
}

OscillationTweener::OscillationTweener(Kind kind, Vector3Getter getter, Vector3Setter setter, Vector3 amount,
                                       int vibrato, float elasticity)
    : kind_(kind),
      getter_(std::move(getter)),
      setter_(std::move(setter)),
      amount_(amount),
      vibrato_(std::max(1, vibrato)),
      elasticity_(math::Clamp01(elasticity)) {
  ease = Ease::OutQuad;
}

void OscillationTweener::Capture() {
  start_ = getter_();
  if (kind_ != Kind::Shake) return;
  // Points `vibrato` a second, at least two; each fades with its share of the time.
  int count = std::max(2, static_cast<int>(std::lround(vibrato_ * std::max(0.0f, duration))));
  offsets_.clear();
  for (int i = 0; i < count; ++i) {
    float fade = 1.0f - static_cast<float>(i) / count;
    offsets_.push_back(Vector3{amount_.x * Random::Range(-1.0f, 1.0f), amount_.y * Random::Range(-1.0f, 1.0f),
                               amount_.z * Random::Range(-1.0f, 1.0f)} *
                       fade);
  }
  offsets_.push_back(Vector3{});
}

void OscillationTweener::Apply(float p, float) {
  // Easings such as InBack go below 0, which would make an invalid index into offsets_.
  p = math::Clamp01(p);
  if (p >= 1.0f) {
    setter_(start_);
    return;
  }
  if (kind_ == Kind::Punch) {
    // One half wave per vibrato: with 2, p = 0.25 gives 0.75 of the amount, and p = 0.75 gives
    // -0.25 times elasticity.
    float wave = std::sin(p * vibrato_ * math::kPi);
    if (wave < 0.0f) wave *= elasticity_;
    setter_(start_ + amount_ * (wave * (1.0f - p)));
    return;
  }
  float at = p * static_cast<float>(offsets_.size() - 1);
  auto i = static_cast<std::size_t>(at);
  float share = at - static_cast<float>(i);
  // Rounding can bring `at` up to the last index, so the right-hand neighbour is capped there.
  Vector3 offset = Vector3::Lerp(offsets_[i], offsets_[std::min(i + 1, offsets_.size() - 1)], share);
  setter_(start_ + offset);
}

}  // namespace engine
