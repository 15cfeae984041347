#pragma once

#include <cmath>
#include <functional>
#include <utility>

#include "engine/math.h"
#include "engine/tween/tween_node.h"

namespace engine {

// A node that moves one value of its target from a start to an end over its loops. Subclasses say
// how the start is read and how an eased progress in [0, 1] becomes a value.
class Tweener : public TweenNode {
 public:
  // Start values are read when the tween starts, after its delay; a relative tween adds its end
  // value to the start then.
  bool relative = false;

  // Makes the tween run from `end` back to where the target is now, placing the target at the
  // from-value at once. A relative from-value is an offset from the current value.
  virtual void MakeFrom(bool isRelative) = 0;

 protected:
  // Shows the eased progress p (0 at the start value, 1 at the end; eases may overshoot); `linear`
  // is the same moment before easing.
  virtual void Apply(float p, float linear) = 0;
  // How far the value travels, for speed-based durations.
  virtual float Distance() const { return 0.0f; }

  void Render(int previousLoop, int loopIndex, double loopTime, bool forward, bool withCallbacks) override;
  // Turns a speed into a length once the distance is known; call at the end of Capture().
  void ResolveSpeed();
};

// Linear interpolation of T, the standard tweener over a getter and a setter.
// Specialise it for a value type without vector arithmetic.
template <class T>
struct Interpolation {
  static T Lerp(const T& a, const T& b, float p) { return a + (b - a) * p; }
  static T Add(const T& a, const T& b) { return a + b; }
  static float Distance(const T& a, const T& b) { return (b - a).Magnitude(); }
};
template <>
struct Interpolation<float> {
  static float Lerp(float a, float b, float p) { return a + (b - a) * p; }
  static float Add(float a, float b) { return a + b; }
  static float Distance(float a, float b) { return b > a ? b - a : a - b; }
};

template <>
struct Interpolation<Color> {
  static Color Lerp(const Color& a, const Color& b, float p) { return Color::Lerp(a, b, p); }
  static Color Add(const Color& a, const Color& b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
  static float Distance(const Color& a, const Color& b) {
    Vector3 rgb{b.r - a.r, b.g - a.g, b.b - a.b};
    float da = b.a - a.a;
    return std::sqrt(rgb.x * rgb.x + rgb.y * rgb.y + rgb.z * rgb.z + da * da);
  }
};

template <class T, class I = Interpolation<T>>
class ValueTweener final : public Tweener {
 public:
  using Getter = std::function<T()>;
  using Setter = std::function<void(const T&)>;

  ValueTweener(Getter getter, Setter setter, T end)
      : getter_(std::move(getter)), setter_(std::move(setter)), end_(end) {}

  void MakeFrom(bool isRelative) override {
    T now = getter_();
    T from = isRelative ? I::Add(now, end_) : end_;
    start_ = from;
    end_ = now;
    relative = false;
    captured_ = true;
    ResolveSpeed();
    setter_(start_);
  }

  const T& startValue() const { return start_; }
  const T& endValue() const { return end_; }

 protected:
  void Capture() override {
    start_ = getter_();
    if (relative) end_ = I::Add(start_, end_);
    ResolveSpeed();
  }
  void Apply(float p, float) override {
    if (p == 1.0f) {
      setter_(end_);  // exact end: no rounding left by the interpolation
    } else {
      setter_(I::Lerp(start_, end_, p));
    }
  }
  float Distance() const override { return I::Distance(start_, end_); }

 private:
  Getter getter_;
  Setter setter_;
  T start_{};
  T end_{};
};

}  // namespace engine
