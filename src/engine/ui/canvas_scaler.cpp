/*
 * Turns a screen size into a scale factor and a canvas size for each scale mode. Setters store
 * their value and call Apply, which has the Canvas on the same object run RefreshRoot; that in
 * turn calls ComputeScaleFactor and then CanvasSize with the result.
 */
#include "engine/ui/canvas_scaler.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/screen.h"

namespace engine {

void CanvasScaler::SetUiScaleMode(ScaleMode mode) {
  mode_ = mode;
  Apply();
}
void CanvasScaler::SetReferenceResolution(Vector2 r) {
  if (r.x <= 0 || r.y <= 0) return;
  reference_ = r;
  Apply();
}
void CanvasScaler::SetMatchWidthOrHeight(float match) {
  match_ = std::clamp(match, 0.0f, 1.0f);
  Apply();
}
void CanvasScaler::SetScaleFactor(float factor) {
  if (factor <= 0) return;
  constantFactor_ = factor;
  Apply();
}

namespace {
// The scale that fits `reference` whole inside `screen`, never under the smallest that still reads.
float FitScale(float width, float height, Vector2 reference) {
  return std::max(std::min(width / reference.x, height / reference.y), CanvasScaler::kMinFitScale);
}
}  // namespace

Rect CanvasScaler::FittedArea(Vector2 screen, Vector2 reference) {
  if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0) return Rect(0, 0, screen.x, screen.y);
  const float k = FitScale(screen.x, screen.y, reference);
  const float w = reference.x * k, h = reference.y * k;
  // A 1920 x 1080 screen with the default reference gives k = 0.5625 and an area of 607.5 x 1080
  // at x = 656.25. When the minimum scale applies, the offsets can be negative.
  return Rect((screen.x - w) * 0.5f, (screen.y - h) * 0.5f, w, h);
}

Rect CanvasScaler::FittedScreenArea() {
  return FittedArea(Vector2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())));
}

float CanvasScaler::ComputeScaleFactor(float w, float h) const {
  if (mode_ == ScaleMode::ConstantPixelSize) return constantFactor_;
  if (mode_ == ScaleMode::FitInside) return FitScale(w, h, reference_);
  float logW = std::log2(w / reference_.x);
  float logH = std::log2(h / reference_.y);
  // Width ratio 2 and height ratio 0.5 at match 0.5 have logs 1 and -1, which blend to 0 and so to
  // scale 1; a plain average would give 1.25.
  return std::pow(2.0f, logW + (logH - logW) * match_);
}

Vector2 CanvasScaler::CanvasSize(float w, float h, float factor) const {
  if (mode_ == ScaleMode::FitInside) return reference_;
  return Vector2(w / factor, h / factor);
}

void CanvasScaler::Apply() {
  // Setters may be called before the component is attached to an object.
  if (!gameObject()) return;
  if (auto* c = GetComponent<Canvas>()) c->RefreshRoot();
}

void CanvasScaler::Awake() { Apply(); }
void CanvasScaler::OnEnable() { Apply(); }

}  // namespace engine
