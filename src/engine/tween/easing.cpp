/*
 * Maps a progress value t to an eased one through plain functions, with one table tying each Ease
 * value to its name and function. Evaluate and ToString use the enum value as the row index, while
 * EaseFromName searches the rows by name. Evaluate settles the ends of the range before calling a
 * curve, so OutElastic alone among the curves repeats that check.
 */
#include "engine/tween/easing.h"

#include <cmath>

namespace engine {

namespace {

constexpr float PI = 3.14159265358979323846f;

struct EaseEntry {
  Ease ease;
  const char* name;
  float (*fn)(float);
};

constexpr EaseEntry EASES[] = {
    {Ease::Linear, "Linear", easing::Linear},
    {Ease::InSine, "InSine", easing::InSine},
    {Ease::OutSine, "OutSine", easing::OutSine},
    {Ease::InOutSine, "InOutSine", easing::InOutSine},
    {Ease::InQuad, "InQuad", easing::InQuad},
    {Ease::OutQuad, "OutQuad", easing::OutQuad},
    {Ease::InOutQuad, "InOutQuad", easing::InOutQuad},
    {Ease::InCubic, "InCubic", easing::InCubic},
    {Ease::OutCubic, "OutCubic", easing::OutCubic},
    {Ease::InOutCubic, "InOutCubic", easing::InOutCubic},
    {Ease::InBack, "InBack", easing::InBack},
    {Ease::OutBack, "OutBack", easing::OutBack},
    {Ease::OutElastic, "OutElastic", easing::OutElastic},
    {Ease::OutBounce, "OutBounce", easing::OutBounce},
};

// Row i must hold the enum value i, or the build stops. An enumerator added at the end of Ease
// without a row still passes here and meets the range checks in Evaluate and ToString.
constexpr bool ListedInEnumOrder() {
  for (std::size_t i = 0; i < std::size(EASES); ++i) {
    if (static_cast<std::size_t>(EASES[i].ease) != i) return false;
  }
  return true;
}
static_assert(ListedInEnumOrder(), "Evaluate indexes EASES by the enum value");

}  // namespace

namespace easing {

float Linear(float t) { return t; }
float InSine(float t) { return 1.0f - std::cos(t * PI * 0.5f); }
float OutSine(float t) { return std::sin(t * PI * 0.5f); }
float InOutSine(float t) { return -0.5f * (std::cos(PI * t) - 1.0f); }
float InQuad(float t) { return t * t; }
float OutQuad(float t) { return t * (2.0f - t); }
float InOutQuad(float t) { return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t); }
float InCubic(float t) { return t * t * t; }
float OutCubic(float t) {
  float u = t - 1.0f;
  return u * u * u + 1.0f;
}
float InOutCubic(float t) {
  if (t < 0.5f) return 4.0f * t * t * t;
  float u = 1.0f - t;
  return 1.0f - 4.0f * u * u * u;
}
float InBack(float t) { return t * t * ((BACK_OVERSHOOT + 1.0f) * t - BACK_OVERSHOOT); }
// InBack turned about the centre, 1 - InBack(1 - t): at t = 0.5 InBack gives about -0.088 and this
// about 1.088.
float OutBack(float t) {
  float u = t - 1.0f;
  return u * u * ((BACK_OVERSHOOT + 1.0f) * u + BACK_OVERSHOOT) + 1.0f;
}
float OutElastic(float t) {
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  // Period 0.3 with amplitude 1: the classic spring that settles in about three swings.
  constexpr float PERIOD = 0.3f;
  // The quarter-period shift makes the sine -1 at t = 0, cancelling the + 1. At t = 1 the formula
  // is still about 0.0005 off, hence the early return above.
  return std::pow(2.0f, -10.0f * t) * std::sin((t - PERIOD / 4.0f) * (2.0f * PI) / PERIOD) + 1.0f;
}
float OutBounce(float t) {
  constexpr float N = 7.5625f;
  constexpr float D = 2.75f;
  // N is D squared, so the first parabola reaches 1 at t = 1 / D. The later arcs also meet at 1:
  // at t = 2 / D the second gives 0.25 + 0.75.
  if (t < 1.0f / D) return N * t * t;
  if (t < 2.0f / D) {
    t -= 1.5f / D;
    return N * t * t + 0.75f;
  }
  if (t < 2.5f / D) {
    t -= 2.25f / D;
    return N * t * t + 0.9375f;
  }
  t -= 2.625f / D;
  return N * t * t + 0.984375f;
}

}  // namespace easing

float Evaluate(Ease ease, float t) {
  if (!(t > 0.0f)) return 0.0f;  // also catches NaN
  if (t >= 1.0f) return 1.0f;
  auto index = static_cast<std::size_t>(ease);
  // A negative enum value becomes a huge index, so one test covers both sides; the fallback is
  // linear.
  if (index >= std::size(EASES)) return t;
  return EASES[index].fn(t);
}

const char* ToString(Ease ease) {
  auto index = static_cast<std::size_t>(ease);
  return index < std::size(EASES) ? EASES[index].name : "Linear";
}

std::optional<Ease> EaseFromName(std::string_view name) {
  for (const auto& entry : EASES) {
    if (name == entry.name) return entry.ease;
  }
  return std::nullopt;
}

}  // namespace engine
