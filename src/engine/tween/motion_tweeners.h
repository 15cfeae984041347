#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "engine/math.h"
#include "engine/tween/catmull_rom_path.h"
#include "engine/tween/tweener.h"

namespace engine {

using Vector3Getter = std::function<Vector3()>;
using Vector3Setter = std::function<void(const Vector3&)>;

// Moves a Vector3 along a Catmull-Rom path through the given points at constant speed, the easing
// spread over the whole path. When the value at start is not the first point, the path begins at the
// value and runs through all the points.
class PathTweener final : public Tweener {
 public:
  PathTweener(Vector3Getter getter, Vector3Setter setter, std::vector<Vector3> points, int resolution);
  void MakeFrom(bool isRelative) override;
  const std::optional<CatmullRomPath>& path() const { return path_; }

 protected:
  void Capture() override;
  void Apply(float p, float linear) override;
  float Distance() const override { return path_ ? path_->Length() : 0.0f; }

 private:
  Vector3Getter getter_;
  Vector3Setter setter_;
  std::vector<Vector3> points_;
  int resolution_;
  std::optional<CatmullRomPath> path_;
};

// A jump to `end`: the value travels by the easing while y rises and falls `numJumps` times in arcs
// of `height` (parabolas over even shares of the time).
class JumpTweener final : public Tweener {
 public:
  JumpTweener(Vector3Getter getter, Vector3Setter setter, Vector3 end, float height, int numJumps);
  void MakeFrom(bool isRelative) override;

 protected:
  void Capture() override;
  void Apply(float p, float linear) override;
  float Distance() const override { return Vector3::Distance(start_, end_); }

 private:
  Vector3Getter getter_;
  Vector3Setter setter_;
  Vector3 start_, end_;
  float height_;
  int jumps_;
};

// Punch: swings `vibrato` times about the start value, first by `punch`, dying away to rest exactly
// on the start value; `elasticity` (0 to 1) scales the swings back past the start.
// Shake: random offsets of up to `strength` per axis, `vibrato` a second, fading out to the start.
// Both ignore relative and from.
class OscillationTweener final : public Tweener {
 public:
  enum class Kind { Punch, Shake };
  OscillationTweener(Kind kind, Vector3Getter getter, Vector3Setter setter, Vector3 amount, int vibrato,
                     float elasticity);
  void MakeFrom(bool) override {}

 protected:
  void Capture() override;
  void Apply(float p, float linear) override;

 private:
  Kind kind_;
  Vector3Getter getter_;
  Vector3Setter setter_;
  Vector3 amount_;
  int vibrato_;
  float elasticity_;
  Vector3 start_;
  std::vector<Vector3> offsets_;  // shake: the random points, the last one zero
};

}  // namespace engine
