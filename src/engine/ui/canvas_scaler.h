#pragma once

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

// Scales a root canvas to the screen: with ScaleWithScreenSize a screen of the reference resolution
// shows the canvas at scale 1, and other screens scale it by a blend (in log space) of their width and
// height ratios, `matchWidthOrHeight` 0 following the width and 1 the height.
class CanvasScaler : public Component {
 public:
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

  ScaleMode uiScaleMode() const { return mode_; }
  void SetUiScaleMode(ScaleMode mode);
  Vector2 referenceResolution() const { return reference_; }
  void SetReferenceResolution(Vector2 r);
  float matchWidthOrHeight() const { return match_; }
  void SetMatchWidthOrHeight(float match);
  // ConstantPixelSize's factor.
  float scaleFactor() const { return constantFactor_; }
  void SetScaleFactor(float factor);

  // The factor for a screen of that size.
  float ComputeScaleFactor(float screenWidth, float screenHeight) const;

  void Awake() override;
  void OnEnable() override;

 private:
  void Apply();
  ScaleMode mode_ = ScaleMode::ScaleWithScreenSize;
  Vector2 reference_{1080.0f, 1920.0f};
  float match_ = 0.0f;
  float constantFactor_ = 1.0f;
};

}  // namespace engine
