#include "engine/ui/canvas_scaler.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/ui/canvas.h"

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

float CanvasScaler::ComputeScaleFactor(float w, float h) const {
  if (mode_ == ScaleMode::ConstantPixelSize) return constantFactor_;
  float logW = std::log2(w / reference_.x);
  float logH = std::log2(h / reference_.y);
  return std::pow(2.0f, logW + (logH - logW) * match_);
}

void CanvasScaler::Apply() {
  if (!gameObject()) return;
  if (auto* c = GetComponent<Canvas>()) c->RefreshRoot();
}

void CanvasScaler::Awake() { Apply(); }
void CanvasScaler::OnEnable() { Apply(); }

}  // namespace engine
