#pragma once

#include <optional>
#include <string_view>

namespace engine {

// Easing curves over t in [0, 1]. Every curve maps 0 to 0 and 1 to 1; the Back and Elastic curves
// leave [0, 1] in between (OutBack overshoots above 1 before settling).
namespace easing {

float Linear(float t);
float InSine(float t);
float OutSine(float t);
float InOutSine(float t);
float InQuad(float t);
float OutQuad(float t);
float InOutQuad(float t);
float InCubic(float t);
float OutCubic(float t);
float InOutCubic(float t);
float InBack(float t);
float OutBack(float t);
float OutElastic(float t);
float OutBounce(float t);

// The standard Back overshoot: about 10 % past the end value.
inline constexpr float BACK_OVERSHOOT = 1.70158f;

}  // namespace easing

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InBack,
  OutBack,
  OutElastic,
  OutBounce,
};

// The project's default easing: what a tween uses unless it is told otherwise.
inline constexpr Ease DEFAULT_EASE = Ease::OutQuad;

// The curve's value at t; t is clamped to [0, 1], so the ends are exact.
float Evaluate(Ease ease, float t);

const char* ToString(Ease ease);
// The curve of that name ("OutBack"), or nothing for an unknown name.
std::optional<Ease> EaseFromName(std::string_view name);

}  // namespace engine
